/*
 * Resolves the IM manager, the download folder and the file host behind one mutex. An installed
 * manager is held weakly. Once one is installed, it replaces the shared instance even after it
 * expires, and manager() then yields null. Installing null returns to the shared instance. A
 * non-empty folder or host override wins over what the manager reports.
 */
#include "media/platform/MediaSession.h"

#include "im/manager/KX_IMManager.h"

#include <filesystem>
#include <mutex>

namespace {

std::mutex& sessionLock() {
    static std::mutex m;
    return m;
}

std::weak_ptr<KX_IMManager>& installed() {
    static std::weak_ptr<KX_IMManager> manager;
    return manager;
}

std::string& folderOverride() {
    static std::string folder;
    return folder;
}

std::string& hostOverride() {
    static std::string host;
    return host;
}

bool& wasInstalled() {
    static bool flag = false;
    return flag;
}

}  // namespace

std::shared_ptr<KX_IMManager> MediaSession::manager() {
    std::lock_guard<std::mutex> lock(sessionLock());
    // The wasInstalled flag keeps an expired installed manager from falling back to the shared
    // one.
    if (wasInstalled()) return installed().lock();
    return KX_IMManager::sharedInstance();
}

void MediaSession::setManager(std::shared_ptr<KX_IMManager> manager) {
    std::lock_guard<std::mutex> lock(sessionLock());
    installed() = manager;
    wasInstalled() = manager != nullptr;
}

void MediaSession::setDownloadFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(sessionLock());
    folderOverride() = folder;
}

void MediaSession::setFileHost(const std::string& host) {
    std::lock_guard<std::mutex> lock(sessionLock());
    hostOverride() = host;
}

std::optional<std::string> MediaSession::downloadFolder() {
    std::optional<std::string> folder;
    {
        std::lock_guard<std::mutex> lock(sessionLock());
        if (!folderOverride().empty()) folder = folderOverride();
    }
    // The lock is already released here, because manager() takes the same non-recursive mutex.
    if (!folder) {
        auto m = manager();
        if (!m) return std::nullopt;
        folder = m->getDownloadFilePath();
    }
    if (!folder) return std::nullopt;
    std::error_code ec;
    // Any error goes into ec and is not looked at. The path is returned whether or not the folder
    // now exists.
    std::filesystem::create_directories(*folder, ec);
    return folder;
}

std::string MediaSession::fileHost() {
    {
        std::lock_guard<std::mutex> lock(sessionLock());
        // An empty override counts as unset. With no manager, the host is an empty string.
        if (!hostOverride().empty()) return hostOverride();
    }
    auto m = manager();
    return m ? m->innerFileHost() : std::string();
}
