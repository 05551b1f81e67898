/*
 * Checks whether the caller runs on the thread that owns the Qt application object, and turns a
 * widget call from any other thread into a logged std::logic_error.
 */
#include "toolkit/core/GuiThread.h"

#include "base/Logger.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>
#include <string>

namespace toolkit {

bool isGuiThread() {
    auto* app = QCoreApplication::instance();
    // Before any QCoreApplication exists, no thread counts as the GUI thread, so requireGuiThread
    // throws then as well.
    return app && QThread::currentThread() == app->thread();
}

void requireGuiThread(const char* where) {
    if (Q_LIKELY(isGuiThread())) return;
    BLOG(Error, "widget call off the GUI thread refused: " << where);
    throw std::logic_error(std::string("widget call off the GUI thread: ") + where);
}

}  // namespace toolkit
