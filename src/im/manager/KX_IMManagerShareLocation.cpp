// Live location sharing: the start message, the join, position and quit
// stanzas, and the shares that incoming messages recorded.
#include "im/manager/KX_IMManager.h"

#include "xmpp/facade/XmppImManager.h"

using base::Value;

namespace {

constexpr const char* kShareStartText = "发起了位置共享,请升级最新App客户端查看。";
constexpr int32_t kShareLocationType = 8192;

}  // namespace

MessagePtr KX_IMManager::beginShareLocationToUserId(const std::string& jid, const std::string& shareId) {
    if (shareId.empty()) return nullptr;
    const std::string info = Value{{"shareId", shareId}, {"fromId", getLastJid()}}.dump();
    return sendMessageWithInfoToUserIdWihtMsgType(kShareStartText, info, jid, kShareLocationType);
}

MessagePtr KX_IMManager::beginShareLocationToGroupId(const std::string& groupJid, const std::string& shareId) {
    if (shareId.empty()) return nullptr;
    const std::string info = Value{{"shareId", shareId}, {"fromId", getLastJid()}}.dump();
    return sendMessageWithInfoToGroupIdWihtMsgType(kShareStartText, info, groupJid, kShareLocationType);
}

bool KX_IMManager::joinShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId) {
    return xmpp_->joinShareLocationToUsers(users, shareId, 1);
}

bool KX_IMManager::sendMyLocationToUsers(const std::vector<std::string>& users, const std::string& locationInfo,
                                         const std::string& shareId) {
    return xmpp_->sendMyLocationToUsers(users, locationInfo, shareId, 2);
}

bool KX_IMManager::quitShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId) {
    return xmpp_->quitShareLocationToUsers(users, shareId, 3);
}

std::optional<std::string> KX_IMManager::getShareLocationIdByJid(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = shareLocationDic_.find(jid);
    if (it == shareLocationDic_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> KX_IMManager::getShareLocationFromIdByShareLocationId(const std::string& shareId) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = shareLocationFromIdDic_.find(shareId);
    if (it == shareLocationFromIdDic_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::vector<std::string>> KX_IMManager::getShareLocationUsersByShareLocationId(
    const std::string& shareId) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = shareLocationUserDic_.find(shareId);
    if (it == shareLocationUserDic_.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> users;
    for (const auto& user : *it) {
        if (user.is_string()) users.push_back(user.get<std::string>());
    }
    return users;
}
