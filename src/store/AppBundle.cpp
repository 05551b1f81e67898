/*
 * Keeps the build version as one process-wide string, first taken from
 * BuildSettings::kBundleVersion and replaceable at start-up. A mutex guards each read and write,
 * and reads hand back a copy.
 */
#include "store/AppBundle.h"

#include "store/BuildSettings.h"

#include <mutex>

namespace {

std::mutex& versionMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& versionText() {
    static std::string version = BuildSettings::kBundleVersion;
    return version;
}

}  // namespace

std::string AppBundle::bundleVersion() {
    std::lock_guard<std::mutex> lock(versionMutex());
    return versionText();
}

void AppBundle::setBundleVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(versionMutex());
    versionText() = version;
}
