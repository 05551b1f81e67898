#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;

// The kernel's own news of the network, for machines where no network
// information back-end of Qt loads: a route-netlink socket hears every
// change of links, addresses and routes, and after each the routing tables
// tell whether a default route (a way to the Internet) exists.
class RouteEventMonitor : public QObject {
    Q_OBJECT
public:
    explicit RouteEventMonitor(QObject* parent = nullptr);
    ~RouteEventMonitor() override;

    // Whether the kernel's news could be subscribed to.
    bool isListening() const { return socket_ >= 0; }
    // Whether the routing tables (the texts of /proc/net/route and
    // /proc/net/ipv6_route) hold a default route that is up.
    static bool hasDefaultRoute(const QString& ipv4Table, const QString& ipv6Table);
    // The same for this machine's tables now.
    static bool hasDefaultRoute();

signals:
    // After every change the kernel reports, with the new answer.
    void routesChanged(bool reachable);

private:
    void drain();

    int socket_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
