/*
 * Keeps one process-wide name look-up behind a mutex. When none is installed, it falls back to the
 * "Name" field of the IM manager's user row.
 */
#include "chat/base/GroupMemberNames.h"

#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include <mutex>

namespace {

std::mutex& namesMutex() {
    static std::mutex mutex;
    return mutex;
}

GroupMemberNames::Source& installedSource() {
    static GroupMemberNames::Source source;
    return source;
}

}  // namespace

std::string GroupMemberNames::displayName(const std::string& nameOrId) {
    // The source is copied under the lock and called after the lock is released. A slow look-up
    // therefore never holds the mutex, and one that calls setSource does not block on it.
    Source source;
    {
        std::lock_guard<std::mutex> lock(namesMutex());
        source = installedSource();
    }
    if (source) return source(nameOrId);
    if (nameOrId.empty()) return nameOrId;
    const std::string name = PayloadJson::text(KX_IMManager::sharedInstance()->getUserInfoByName(nameOrId), "Name");
    return name.empty() ? nameOrId : name;
}

void GroupMemberNames::setSource(Source source) {
    std::lock_guard<std::mutex> lock(namesMutex());
    installedSource() = std::move(source);
}
