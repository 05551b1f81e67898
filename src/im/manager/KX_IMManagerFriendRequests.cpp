// Friends beside the friend list: verification modes and the receive limit,
// asking, answering and deleting friends over the XMPP layer, the friend
// requests synced over HTTP, the two friend events, the drafts of unsent
// text, and the download folder.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/IMDataManager.h"

#include "base/GlobalQueue.h"

#include <map>

using base::Value;

namespace {

// Timeout handed to the one invite-info HTTP request made in updateFriendInviteList.
constexpr double kInviteTimeout = 10;

}  // namespace

// --- forwarded to the XMPP layer

std::optional<Value> KX_IMManager::getVerifyFreindModeWithXmppId(const std::string& jid) {
    return xmpp_->getVerifyFreindModeWithXmppId(jid);
}

bool KX_IMManager::setVerifyFreindMode(int32_t mode, const std::string& question, const std::string& answer) {
    return xmpp_->setVerifyFreindMode(mode, question, answer);
}

void KX_IMManager::addFriendPresenceWithXmppId(const std::string& jid, const std::optional<std::string>& answer) {
    // An absent answer reaches the XMPP layer as an empty string, so "no answer" and "empty
    // answer" are sent alike.
    xmpp_->addFriendPresenceWithXmppId(jid, answer.value_or(""));
}

void KX_IMManager::validationFriendWihtXmppId(const std::string& jid, const std::string& reason) {
    xmpp_->validationFriendWihtXmppId(jid, reason);
}

// The conversation list's friend-request row tells the newest request's
// state: it looks again once the answer is stored.
void KX_IMManager::agreeFriendRequestWithXmppId(const std::string& jid) {
    xmpp_->agreeFriendRequestWithXmppId(jid);
    // 1 is the friend-notify state stored for an agreed request, and
    // refusedFriendRequestWithXmppId stores 2 for the same row. With no open store the row is left
    // unchanged, but the answer has already gone to the XMPP layer and the list is still told.
    if (auto db = store()) db->updateFriendNotifyWithXmppId(jid, 1);
    postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
}

void KX_IMManager::refusedFriendRequestWithXmppId(const std::string& jid) {
    xmpp_->refusedFriendRequestWithXmppId(jid);
    if (auto db = store()) db->updateFriendNotifyWithXmppId(jid, 2);
    postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
}

bool KX_IMManager::deleteFriendWithXmppId(const std::string& jid, int32_t mode) {
    // The stored friend row is removed only after the XMPP layer reports success; on failure the
    // store keeps the friend and false is returned.
    if (!xmpp_->deleteFriendWithXmppId(jid, mode)) return false;
    // A missing store still yields true, because the XMPP deletion already succeeded.
    if (auto db = store()) db->deleteFriendListWithXmppId(jid);
    return true;
}

bool KX_IMManager::setReceiveMsgLimitWithMode(int32_t mode) { return xmpp_->setReceiveMsgLimitWithMode(mode); }

Value KX_IMManager::getRecentContact() {
    // The XMPP layer's result is not used here: callers always receive a null Value, and the call
    // matters only for its effect on the XMPP layer.
    xmpp_->getRecentContact();
    return nullptr;
}

// --- friend requests

void KX_IMManager::updateFriendInviteList() {
    // The sync needs both a logged-in user name and an open store; if either is missing it ends
    // with no request and no notification.
    const std::string user = getLastUserName().value_or("");
    auto db = store();
    if (user.empty() || !db) return;
    const std::string url = serverQueryUrl("/get_invite_info");
    // The newest time among the stored friend notifications is sent with the user, so the request
    // is tied to what is already stored.
    const Value body{{"user", user}, {"time", db->getMaxTimeFriendNotify()}};
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJsonPlain(url, body, kInviteTimeout)));
    // A failed send, a reply that is not an object or a failing errcode ends the sync silently:
    // nothing is stored and nothing is posted.
    if (!reply || !ImHttp::errcodeSucceeded(*reply)) return;
    auto data = reply->find("data");
    if (data == reply->end() || !data->is_array()) return;
    std::map<std::string, Value> invitations;
    // Invitations are indexed by requester "I" so that "B" and "T" can be attached below. A
    // duplicate requester keeps its last entry, and entries with no "I" share the empty key.
    for (const auto& invitation : *data) invitations[ImPayload::text(invitation, "I")] = invitation;
    const std::string domain = getDomain();
    Value rows = Value::array();
    for (const auto& invitation : *data) {
        const std::string requester = ImPayload::text(invitation, "I");
        if (requester.empty()) continue;
        const std::string jid = requester + "@" + domain;
        Value row = db->selectUserByJID(jid);
        // A requester not yet in the store triggers a profile fetch and a second lookup. If there
        // is still no row, that invitation is left out of this sync.
        if (!row.is_object()) {
            getPirunUserInfoForUser(requester);
            row = db->selectUserByJID(jid);
            if (!row.is_object()) continue;
        }
        // The store's single-user rows spell the head image "HeaderScr".
        if (row.contains("HeaderScr")) {
            row["HeaderSrc"] = row["HeaderScr"];
            row.erase("HeaderScr");
        }
        // The match uses the stored row's UserId, not the requester. A row whose UserId differs
        // from "I" is stored without "UserInfo" and "LastUpdateTime".
        auto own = invitations.find(ImPayload::text(row, "UserId"));
        if (own != invitations.end()) {
            row["UserInfo"] = ImPayload::text(own->second, "B");
            row["LastUpdateTime"] = ImPayload::integer(own->second, "T");
        }
        rows.push_back(std::move(row));
    }
    // The bulk insert and the notification happen whenever the reply had a data array, even when
    // every invitation was skipped and rows is empty.
    db->bulkInsertFriendNotifyList(rows);
    postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
}

// --- the friend events

void KX_IMManager::friendPresence(const Value& payload) {
    const std::string from = ImPayload::text(payload, "from");
    // This is posted on the calling thread, with the sender as object, before the result is
    // checked, so listeners also see failed answers.
    base::NotificationCenter::defaultCenter().post(
        base::Notification{ImNotifications::kFriendPresence, from, payload, nullptr});
    if (ImPayload::text(payload, "result") != "success") return;
    // The profile request waits for the network: off the main queue.
    base::GlobalQueue::shared()->async(guarded([from](KX_IMManager& self) {
        const Value profile = self.getPirunUserInfoForUser(from);
        auto db = self.store();
        const std::string userId = ImPayload::text(profile, "username");
        // Without the profile the friend is stored under the jid it answered from.
        const std::string user = userId.empty() ? ImPayload::userPart(from) : userId;
        if (!db || user.empty()) return;
        // The friend's jid is rebuilt from the chosen user and the domain. The head image is
        // looked up by the raw sender, and correctedNow stamps the row.
        db->insertFriendWithUserId(user, user + "@" + self.getDomain(), ImPayload::text(profile, "nickname"),
                                   std::string(), std::string(), db->getUserHeaderSrcByUserId(from), Value(),
                                   self.correctedNow(), 0);
    }));
}

void KX_IMManager::friendValidation(const Value& payload) {
    // All of the handling runs on the global queue, including reading the sender, so the caller
    // returns at once.
    base::GlobalQueue::shared()->async(guarded([payload](KX_IMManager& self) {
        const std::string from = ImPayload::text(payload, "from");
        const Value profile = self.getPirunUserInfoForUser(from);
        auto db = self.store();
        const std::string userId = ImPayload::text(profile, "username");
        const std::string user = userId.empty() ? ImPayload::userPart(from) : userId;
        if (!db || user.empty()) return;
        // The request's "body" text is stored with the notify row. When there is no store or no
        // user, nothing is stored and the session list is not told.
        db->insertFriendNotifyWihtUserId(user, user + "@" + self.getDomain(), ImPayload::text(profile, "nickname"),
                                         std::string(), db->getUserHeaderSrcByUserId(from), std::string(),
                                         Value(ImPayload::text(payload, "body")), 0, 0, self.correctedNow());
        self.postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, nullptr, nullptr, nullptr});
    }));
}

// --- drafts and the download folder

Value KX_IMManager::getNotSendTextByJid(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = notSendTextDic_.find(jid);
    // The caller gets a copy of the draft object, with "text" and "inputItems", or a null Value
    // when the jid has no draft.
    return it == notSendTextDic_.end() ? Value() : *it;
}

void KX_IMManager::setNotSendText(const std::optional<std::string>& text, const Value& inputItems,
                                  const std::string& jid) {
    // An empty jid is ignored: nothing is cached, stored or posted.
    if (jid.empty()) return;
    Value table;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto found = notSendTextDic_.find(jid);
        // The previous text is read under the same lock as the change, so the comparison below
        // sees the state this call replaced.
        const std::string before = found != notSendTextDic_.end() ? ImPayload::text(*found, "text") : std::string();
        // An absent or empty text removes the draft. When inputItems is not an array it is stored
        // as an empty array.
        if (text && !text->empty()) {
            notSendTextDic_[jid] = Value{{"text", *text}, {"inputItems", inputItems.is_array() ? inputItems : Value::array()}};
        } else {
            notSendTextDic_.erase(jid);
        }
        // For example, with a stored draft "hi" and an absent text, "hi" differs from "", so
        // changed is true. With no draft and an empty text, nothing changed and nothing is posted.
        // The same text with new inputItems also counts as unchanged.
        changed = before != text.value_or("");
        // The whole table is copied under the lock, so that storeUserCache runs outside it.
        table = notSendTextDic_;
    }
    // The full table is persisted on every call, changed or not.
    storeUserCache(ImSettingsKeys::kNotSendTextDic, table);
    // The conversation's row marks its draft: the list looks again when the
    // draft came, went or changed.
    if (changed) postLaterOnMain({ImNotifications::kNotificationSessionListUpdate, jid, nullptr, nullptr});
}

std::optional<std::string> KX_IMManager::getDownloadFilePath() const {
    const std::string folder = downLoadFile();
    // An empty folder path is reported as no folder at all.
    if (folder.empty()) return std::nullopt;
    return folder;
}
