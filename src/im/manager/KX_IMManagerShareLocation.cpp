// Live location sharing: the start message, the join, position and quit
// stanzas, and the shares that incoming messages recorded.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "xmpp/facade/XmppImManager.h"

#include "base/Logger.h"

#include <algorithm>
#include <cmath>

using base::Value;

namespace {

constexpr const char* kShareStartText = "发起了位置共享,请升级最新App客户端查看。";
// The message type of the start message, which both senders pass on.
constexpr int32_t kShareLocationType = 8192;

}  // namespace

MessagePtr KX_IMManager::beginShareLocationToUserId(const std::string& jid, const std::string& shareId) {
    // An empty share id returns null, and nothing is recorded or sent.
    if (shareId.empty()) return nullptr;
    // The share is recorded before the start message goes out, so a join that comes back quickly
    // already finds it open.
    recordOwnShare(shareId);
    // The extend info carries the share id and this user's own jid as its sharer.
    const std::string info = Value{{"shareId", shareId}, {"fromId", getLastJid()}}.dump();
    return sendMessageWithInfoToUserIdWihtMsgType(kShareStartText, info, jid, kShareLocationType);
}

MessagePtr KX_IMManager::beginShareLocationToGroupId(const std::string& groupJid, const std::string& shareId) {
    if (shareId.empty()) return nullptr;
    recordOwnShare(shareId);
    const std::string info = Value{{"shareId", shareId}, {"fromId", getLastJid()}}.dump();
    return sendMessageWithInfoToGroupIdWihtMsgType(kShareStartText, info, groupJid, kShareLocationType);
}

// A share this user starts is open from now on: joins to it are taken.
void KX_IMManager::recordOwnShare(const std::string& shareId) {
    // The own jid is read before the lock is taken.
    const std::string self = getLastJid();
    std::lock_guard<std::mutex> lock(cacheMutex_);
    shareLocationFromIdDic_[shareId] = self;
}

// All three maps are reset to empty objects, so afterwards no share is open and every stanza is
// turned away.
void KX_IMManager::clearShareLocations() {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    shareLocationDic_ = Value::object();
    shareLocationUserDic_ = Value::object();
    shareLocationFromIdDic_ = Value::object();
}

bool KX_IMManager::joinShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId) {
    // The final numbers 1, 2 and 3 match the msgType values that receiveShareLocationMsg treats as
    // join, position and quit.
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
    // Missing or non-string entries give nullopt.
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
    // A missing share gives nullopt; non-string members are skipped, so the result may be empty.
    if (it == shareLocationUserDic_.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> users;
    for (const auto& user : *it) {
        if (user.is_string()) users.push_back(user.get<std::string>());
    }
    return users;
}

void KX_IMManager::recordShareInvitation(const std::string& conversation, const std::string& extendInfo) {
    // An unparsable or non-object info, or one without shareId or fromId, records nothing and
    // posts nothing.
    Value invitation = Value::parse(extendInfo, nullptr, false);
    const std::string shareId = ImPayload::text(invitation, "shareId");
    const std::string sharer = ImPayload::text(invitation, "fromId");
    if (!invitation.is_object() || shareId.empty() || sharer.empty()) return;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // One share per conversation: a later invitation in the same conversation replaces the
        // earlier share id.
        shareLocationDic_[conversation] = shareId;
        shareLocationFromIdDic_[shareId] = sharer;
        Value& users = shareLocationUserDic_[shareId];
        if (!users.is_array()) users = Value::array();
        // The sharer joins the participant set once, even when the invitation is seen again.
        if (std::find(users.begin(), users.end(), Value(sharer)) == users.end()) users.push_back(sharer);
    }
    // The screens get the parsed invitation together with the conversation.
    postLaterOnMain({ImNotifications::kBeignShareLocation, conversation, invitation, nullptr});
}

// A join, position or quit stanza of a running share, in order with every
// other incoming message. The participant sets change on "Receive Msg"
// under the cache lock; the screens hear of each step on the main queue.
// Only open shares are taken (one this user started, or one a start
// message announced): a join adds its sender to the share's set; a position
// or a quit counts only from a member of that set, so nobody else can put a
// marker on the map or end the share.
void KX_IMManager::receiveShareLocationMsg(const Value& payload) {
    // A null payload is dropped before anything is queued.
    if (payload.is_null()) return;
    runOn(kReceiveMsgQueue, [payload](KX_IMManager& self) {
        // The member is spelled fromId@domain: fromId "a" and domain "b" give "a@b".
        const std::string member = ImPayload::text(payload, "fromId") + "@" + ImPayload::text(payload, "domain");
        const std::string shareId = ImPayload::text(payload, "shareId");
        if (shareId.empty()) return;
        const int64_t type = ImPayload::integer(payload, "msgType");
        bool open = false;
        bool known = false;
        {
            std::lock_guard<std::mutex> lock(self.cacheMutex_);
            // A share is open when a sharer is recorded for it, whether by recordOwnShare or by
            // recordShareInvitation.
            open = self.shareLocationFromIdDic_.contains(shareId);
            auto users = self.shareLocationUserDic_.find(shareId);
            known = users != self.shareLocationUserDic_.end() && users->is_array() &&
                    std::find(users->begin(), users->end(), Value(member)) != users->end();
        }
        // A join needs only an open share, while a position or a quit also needs a member of that
        // share's set; refusals are logged only for types 1 to 3.
        if (!open || (type != 1 && !known)) {
            if (type >= 1 && type <= 3) BLOG(Info, "share stanza " << type << " from " << member << " not taken");
            return;
        }
        if (type == 1) {
            {
                std::lock_guard<std::mutex> lock(self.cacheMutex_);
                // operator[] creates the set when a join reaches an open share that has none yet.
                Value& users = self.shareLocationUserDic_[shareId];
                if (!users.is_array()) users = Value::array();
                if (std::find(users.begin(), users.end(), Value(member)) == users.end()) users.push_back(member);
            }
            self.postLaterOnMain({ImNotifications::kJoinShareLocation, member, nullptr, nullptr});
        } else if (type == 2) {
            auto position = std::make_shared<Message>();
            position->from = member;
            position->messageType = 2;
            position->chatType = Message::kSingleChat;
            position->messageDirection = Message::kIncoming;
            position->message = ImPayload::text(payload, "msg");
            const Value& stamp = payload.contains("stamp") ? payload["stamp"] : Value();
            // The stamp is truncated toward zero: 12.7 gives 12, and a missing or non-numeric
            // stamp gives 0.
            position->messageDate = stamp.is_number() ? static_cast<int64_t>(std::trunc(stamp.get<double>())) : 0;
            position->extendInformation = ImPayload::text(payload, "extendInfo");
            position->to = self.getLastJid();
            base::Notification note =
                ImNotifications::messageNotification(ImNotifications::kShareLocationInfo, member, position);
            // The share id goes with the note, so screens can tell which share the position
            // belongs to.
            note.userInfo["shareId"] = shareId;
            self.postLaterOnMain(std::move(note));
        } else if (type == 3) {
            bool ended;
            {
                std::lock_guard<std::mutex> lock(self.cacheMutex_);
                Value& users = self.shareLocationUserDic_[shareId];
                if (!users.is_array()) users = Value::array();
                // Every copy of the member is removed, and the share has ended when nobody is
                // left.
                users.erase(std::remove(users.begin(), users.end(), Value(member)), users.end());
                ended = users.empty();
                // The emptied share goes at once, so a later stanza of the
                // same share starts afresh.
                if (ended) self.shareLocationUserDic_.erase(shareId);
            }
            // Quit is always posted before end, on the main queue.
            self.onMain([member, ended] {
                auto& center = base::NotificationCenter::defaultCenter();
                center.post(ImNotifications::kQuitShareLocation, member);
                if (ended) center.post(ImNotifications::kEndShareLocation, member);
            });
        }
    });
}
