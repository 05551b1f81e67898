// The friend list: the XMPP layer's friend and receive-limit requests, and
// the friend list sync of the first sync after login.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/IMDataManager.h"

#include "base/Logger.h"

using base::Value;

std::optional<std::string> KX_IMManager::getFriendsJsonWithVersion(int32_t version) {
    return xmpp_->getFriendsJsonWithVersion(version);
}

std::optional<int32_t> KX_IMManager::getReceiveMsgLimitWithXmppId(const std::string& jid) {
    return xmpp_->getReceiveMsgLimitWithXmppId(jid);
}

void KX_IMManager::updateFriendList() {
    auto db = store();
    if (!db) return;
    // The request always asks with version 0.
    const auto json = getFriendsJsonWithVersion(0);
    // Parsing runs with exceptions off: bad JSON gives a discarded value, which the check below
    // treats like a failed request.
    const Value entries = json ? Value::parse(*json, nullptr, false) : Value();
    if (!json || entries.is_discarded() || !entries.is_array()) {
        // A request that failed is no news: the stored friends stay.
        BLOG(Info, "friend list not fetched; the stored one stays");
        return;
    }
    // An empty array means the user has no friends: the stored list is cleared and the screens are
    // told.
    if (entries.empty()) {
        db->deleteFriendList();
        postLaterOnMain({ImNotifications::kFriendListUpdate, nullptr, nullptr, nullptr});
        return;
    }
    IMDataManager::IdList jids;
    for (const auto& entry : entries) jids.push_back(ImPayload::text(entry, "F") + "@" + ImPayload::text(entry, "H"));
    const Value rows = db->selectUsersDicByXmppIds(jids);
    const int64_t now = correctedNow();
    Value descriptions;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // The descriptions are copied under the lock so the loop runs without holding it.
        descriptions = friendDescDic_;
    }
    Value friends = Value::array();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& jid = jids[i];
        Value row = rows.is_object() && rows.contains(jid) ? rows[jid] : Value();
        // For a friend missing from the store, the hook is asked to refresh that user before the
        // user info is looked up by jid. If there is still no row, the friend is skipped.
        if (!row.is_object()) {
            if (hooks_.updateUserHeaderImageWithXmppId) hooks_.updateUserHeaderImageWithXmppId(jid);
            row = getUserInfoByUserId(jid);
            if (!row.is_object()) continue;
        }
        const std::string userId = ImPayload::text(row, "UserId");
        // The description is keyed by the row's UserId. When it is absent or not a string,
        // DescInfo is an empty string.
        row["DescInfo"] = descriptions.is_object() && descriptions.contains(userId) && descriptions[userId].is_string()
                              ? descriptions[userId]
                              : Value("");
        row["Version"] = ImPayload::integer(entries[i], "V");
        row["LastUpdateTime"] = now;
        friends.push_back(std::move(row));
    }
    // If every entry was skipped, the stored list is cleared rather than left as it was.
    if (friends.empty()) {
        db->deleteFriendList();
    } else {
        db->bulkInsertFriendList(friends);
    }
    postLaterOnMain({ImNotifications::kFriendListUpdate, nullptr, nullptr, nullptr});
}
