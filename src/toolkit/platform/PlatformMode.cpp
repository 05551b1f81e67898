/*
 * Holds one process-wide flag, atomic so any thread can read or change it.
 */
#include "toolkit/platform/PlatformMode.h"

#include <atomic>

namespace toolkit {

namespace {
std::atomic<bool> mode{false};
}

bool PlatformMode::recordOnly() {
    return mode;
}

void PlatformMode::setRecordOnly(bool recordOnly) {
    mode = recordOnly;
}

}  // namespace toolkit
