/*
 * Connects base::MainQueue to Qt's event loop through a wake hook that posts a drain to the
 * application object. install and uninstall set and clear that hook together with a flag that
 * isInstalled reports.
 */
#include "toolkit/core/MainQueuePump.h"

#include "base/MainQueue.h"
#include "toolkit/core/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace toolkit {

namespace {
std::atomic<bool> installed{false};
}

void MainQueuePump::install() {
    TK_REQUIRE_GUI_THREAD();
    installed = true;
    base::MainQueue::shared()->setWakeHook([] {
        auto* app = QCoreApplication::instance();
        if (!app) return;
        // The queued connection runs the drain on a later turn of the application thread's event
        // loop, whichever thread called the hook.
        QMetaObject::invokeMethod(app, [] { base::MainQueue::shared()->drain(); },
                                  Qt::QueuedConnection);
    });
}

void MainQueuePump::uninstall() {
    base::MainQueue::shared()->setWakeHook(nullptr);
    installed = false;
}

bool MainQueuePump::isInstalled() {
    return installed;
}

}  // namespace toolkit
