// A peer's revoke (207). It runs on "Receive Msg", after every message that
// arrived before it, so a message and its revoke delivered back to back (as
// the service delivers what waited while the user was offline) end revoked.
// A revoke whose message is not stored yet is kept until the message comes,
// live or through a history sync. Only the message's sender may revoke it:
// in a one-to-one conversation the peer its own received messages, in a
// group the member whose room nick sent it; my own account (my other
// devices) may revoke mine.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"

#include "base/Logger.h"

#include <algorithm>

using base::Value;

namespace {

constexpr const char* kRevokedDefault = "该消息被撤回";
constexpr int32_t kRevokedType = -1;

}  // namespace

bool KX_IMManager::mayRevoke(const RevokeRequest& request, const std::string& conversation, const std::string& sender,
                             int32_t direction) {
    if (isGroupConversation(conversation)) {
        // The room relays the revoke from the sender's occupant address: its
        // nick must be the message's sender (mine: a message of mine).
        if (ImPayload::lowerCased(request.from) != ImPayload::lowerCased(conversation) || request.nick.empty()) {
            return false;
        }
        const std::string nick = ImPayload::lowerCased(request.nick);
        if (direction == Message::kMine) return nick == ImPayload::lowerCased(myRoomNick());
        return nick == ImPayload::lowerCased(sender);
    }
    if (isOwnJid(request.from)) return true;
    return ImPayload::lowerCased(request.from) == ImPayload::lowerCased(conversation) &&
           ImPayload::lowerCased(sender) == ImPayload::lowerCased(request.from) && direction == Message::kIncoming;
}

void KX_IMManager::onRevoke(const Value& payload) {
    RevokeRequest request{ImPayload::text(payload, "fromId"), ImPayload::text(payload, "nickName"),
                          ImPayload::text(payload, "message")};
    if (request.content.empty()) request.content = kRevokedDefault;
    const std::string msgId = ImPayload::text(payload, "messageId");
    runOnReceiveQueue([request, msgId](KX_IMManager& self) {
        auto db = self.store();
        const Value row = db && !msgId.empty() ? db->getMsgsByMsgId(msgId) : Value();
        if (row.is_object()) {
            const std::string conversation = ImPayload::text(row, "XmppId");
            if (!self.mayRevoke(request, conversation, ImPayload::text(row, "From"),
                                static_cast<int32_t>(ImPayload::integer(row, "MsgDirection")))) {
                BLOG(Warn, "revoke of a message of " << conversation << " by " << request.from << " refused");
                return;
            }
            db->revokeMessageByMsgId(msgId, request.content, kRevokedType);
            // The conversation list may show the withdrawn text as its row's
            // last message: it reads the row again.
            self.postOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
        } else if (!msgId.empty()) {
            // Its message is still on its way: kept until it is stored.
            std::lock_guard<std::mutex> lock(self.revokeMutex_);
            if (self.pendingRevokes_.emplace(msgId, request).second) self.pendingRevokeOrder_.push_back(msgId);
            while (self.pendingRevokeOrder_.size() > kPendingRevokeLimit) {
                self.pendingRevokes_.erase(self.pendingRevokeOrder_.front());
                self.pendingRevokeOrder_.erase(self.pendingRevokeOrder_.begin());
            }
        }
        Value info = Value::object();
        info["MsgId"] = msgId;
        info["Content"] = request.content;
        self.postOnMain(base::Notification{ImNotifications::kRevokeMsg, request.from, info, nullptr});
    });
}

size_t KX_IMManager::pendingRevokeCount() const {
    std::lock_guard<std::mutex> lock(revokeMutex_);
    return pendingRevokes_.size();
}

std::optional<KX_IMManager::RevokeRequest> KX_IMManager::takePendingRevoke(const std::string& msgId) {
    std::lock_guard<std::mutex> lock(revokeMutex_);
    auto found = pendingRevokes_.find(msgId);
    if (found == pendingRevokes_.end()) return std::nullopt;
    RevokeRequest request = std::move(found->second);
    pendingRevokes_.erase(found);
    pendingRevokeOrder_.erase(std::find(pendingRevokeOrder_.begin(), pendingRevokeOrder_.end(), msgId));
    return request;
}

void KX_IMManager::applyPendingRevoke(Message& message, const std::string& conversation) {
    {
        std::lock_guard<std::mutex> lock(revokeMutex_);
        if (pendingRevokes_.empty()) return;
    }
    const auto request = takePendingRevoke(message.messageId());
    if (!request) return;
    const std::string sender = message.chatType == Message::kGroupChat ? message.nickName : message.from;
    if (!mayRevoke(*request, conversation, sender, message.messageDirection)) {
        BLOG(Warn, "revoke of a message of " << conversation << " by " << request->from << " refused");
        return;
    }
    message.messageType = kRevokedType;
    message.message = request->content;
    message.extendInformation.clear();
}

void KX_IMManager::resolvePendingRevokes(Value& rows, const std::string& conversation) {
    {
        std::lock_guard<std::mutex> lock(revokeMutex_);
        if (pendingRevokes_.empty()) return;
    }
    auto db = store();
    if (!db || !rows.is_array()) return;
    for (auto& row : rows) {
        const auto request = takePendingRevoke(ImPayload::text(row, "MsgId"));
        if (!request) continue;
        if (!mayRevoke(*request, conversation, ImPayload::text(row, "From"),
                       static_cast<int32_t>(ImPayload::integer(row, "MsgDirection")))) {
            BLOG(Warn, "revoke of a message of " << conversation << " by " << request->from << " refused");
            continue;
        }
        db->revokeMessageByMsgId(ImPayload::text(row, "MsgId"), request->content, kRevokedType);
        row["MsgType"] = kRevokedType;
        row["Content"] = request->content;
    }
}
