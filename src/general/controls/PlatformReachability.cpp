/*
 * Feeds the process's reachability status from Qt's network information, or else from a
 * route-event monitor. `start` chooses a source at most once and records it in a function-local
 * static; later calls only return it. Both sources report the current state at once, then every
 * change through `report`.
 */
#include "general/controls/PlatformReachability.h"

#include "general/controls/RouteEventMonitor.h"

#include "base/Logger.h"
#include "base/Reachability.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace {

PlatformReachability::Source& current() {
    // Stays None until a source has started.
    static PlatformReachability::Source source = PlatformReachability::Source::None;
    return source;
}

}  // namespace

PlatformReachability::Source PlatformReachability::source() { return current(); }

// Disconnected and Local map to 0, Site and Online to 1, and Unknown or any other value to -1.
int PlatformReachability::statusFor(int qtReachability) {
    switch (static_cast<QNetworkInformation::Reachability>(qtReachability)) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local: return 0;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: return 1;
    case QNetworkInformation::Reachability::Unknown: break;
    }
    return -1;
}

void PlatformReachability::report(int status) {
    // A -1 (unknown) status is dropped, so it never overwrites a known one.
    if (status < 0) return;
    // Any reachable state is reported as Wi-Fi.
    base::Reachability::shared().setStatus(status ? base::Reachability::ReachableViaWiFi
                                                   : base::Reachability::NotReachable);
}

PlatformReachability::Source PlatformReachability::start() {
    // Without an application object nothing starts and the source stays None, so a later call can
    // try again.
    if (current() != Source::None || !QCoreApplication::instance()) return current();
    if (QNetworkInformation::load(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation* information = QNetworkInformation::instance();
        // The application is the connection's context, so the handler lives as long as the
        // application does.
        QObject::connect(information, &QNetworkInformation::reachabilityChanged, QCoreApplication::instance(),
                         [](QNetworkInformation::Reachability now) { report(statusFor(static_cast<int>(now))); });
        // The initial state is reported at once, not only on the first change.
        report(statusFor(static_cast<int>(information->reachability())));
        BLOG(Info, "network changes from Qt's network information (" << information->backendName().toStdString() << ")");
        current() = Source::NetworkInformation;
        return current();
    }
    // The monitor is parented to the application, which then owns it.
    auto* routes = new RouteEventMonitor(QCoreApplication::instance());
    if (!routes->isListening()) {
        // A monitor that cannot listen is deleted, and the source stays None.
        delete routes;
        return current();
    }
    QObject::connect(routes, &RouteEventMonitor::routesChanged, QCoreApplication::instance(),
                     [](bool reachable) { report(reachable ? 1 : 0); });
    // Seeds the status from whether a default route exists right now.
    report(RouteEventMonitor::hasDefaultRoute() ? 1 : 0);
    BLOG(Info, "network changes from the kernel's route news");
    current() = Source::RouteEvents;
    return current();
}
