/*
 * Records the last requested exit status and logs it. Outside record-only mode it then ends the Qt
 * event loop with that status, or ends the process directly when no application object exists.
 */
#include "toolkit/platform/ApplicationTerminator.h"

#include "base/Logger.h"
#include "toolkit/platform/PlatformMode.h"

#include <QCoreApplication>

#include <cstdlib>

namespace toolkit {

namespace {
std::optional<int> requested;
}

void ApplicationTerminator::terminate(int status) {
    requested = status;
    BLOG(Info, "application ends with status " << status);
    if (PlatformMode::recordOnly()) return;
    if (QCoreApplication::instance()) {
        QCoreApplication::exit(status);
        return;
    }
    std::exit(status);
}

std::optional<int> ApplicationTerminator::requestedStatus() {
    return requested;
}

void ApplicationTerminator::clear() {
    requested.reset();
}

}  // namespace toolkit
