/*
 * Watches the kernel's route-netlink socket for changes to links, addresses and routes. After each
 * burst of news it answers one question from /proc's routing tables: is a default route that is up
 * present on an interface other than lo? If the socket or the subscription fails, the object stays
 * silent and isListening() is false. The parsing overload is static and takes the table texts, so
 * it can be called without a socket.
 */
#include "general/controls/RouteEventMonitor.h"

#include "base/Logger.h"

#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringList>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString readAll(const char* path) {
    QFile file(QString::fromLatin1(path));
    // A table that cannot be opened reads as empty, which counts as having no default route.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

}  // namespace

RouteEventMonitor::RouteEventMonitor(QObject* parent) : QObject(parent) {
    // The socket is non-blocking, so drain() can read until the queue is empty without stalling
    // the GUI thread.
    socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (socket_ < 0) {
        BLOG(Warn, "no route-netlink socket: network changes go unnoticed");
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Subscribes to link, IPv4 and IPv6 address, and IPv4 and IPv6 route changes.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        BLOG(Warn, "cannot subscribe to the kernel's route news: network changes go unnoticed");
        ::close(socket_);
        socket_ = -1;
        return;
    }
    notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
    // The notifier is a child of this object and is destroyed with it, before the destructor
    // closes the descriptor it watches.
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

RouteEventMonitor::~RouteEventMonitor() {
    if (socket_ >= 0) ::close(socket_);
}

void RouteEventMonitor::drain() {
    // What changed is not read: the tables are asked afterwards.
    char buffer[8192];
    // Reading until recv() returns 0 or -1 (no more data on the non-blocking socket) empties every
    // queued message, so one burst gives one signal.
    while (::recv(socket_, buffer, sizeof buffer, 0) > 0) {
    }
    emit routesChanged(hasDefaultRoute());
}

bool RouteEventMonitor::hasDefaultRoute() {
    return hasDefaultRoute(readAll("/proc/net/route"), readAll("/proc/net/ipv6_route"));
}

bool RouteEventMonitor::hasDefaultRoute(const QString& ipv4Table, const QString& ipv6Table) {
    constexpr unsigned kRouteUp = 0x1;  // RTF_UP
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", a header
    // line first; addresses in hexadecimal.
    const QStringList v4 = ipv4Table.split('\n', Qt::SkipEmptyParts);
    // Starts at 1 to skip the header line.
    for (int i = 1; i < v4.size(); ++i) {
        const QStringList f = v4[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() < 8 || f[0] == QLatin1String("lo")) continue;
        bool ok = false;
        const unsigned flags = f[3].toUInt(&ok, 16);
        // A default route has destination 0 and mask 0. Example: "eth0 00000000 … 0003 … 00000000"
        // has flags 0x3, whose bit 0x1 is set, so the answer is true.
        if (ok && f[1].toUInt(nullptr, 16) == 0 && f[7].toUInt(nullptr, 16) == 0 && (flags & kRouteUp)) return true;
    }
    // "destination prefix-length source prefix-length next-hop metric refcnt
    // use flags device", no header.
    for (const QString& line : ipv6Table.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() < 10 || f[9] == QLatin1String("lo")) continue;
        bool ok = false;
        const unsigned flags = f[8].toUInt(&ok, 16);
        // The destination must be 32 zero hex digits with a prefix length of 0, which is ::/0.
        const bool anyDestination = f[0] == QString(32, QLatin1Char('0')) && f[1].toUInt(nullptr, 16) == 0;
        if (ok && anyDestination && (flags & kRouteUp)) return true;
    }
    return false;
}
