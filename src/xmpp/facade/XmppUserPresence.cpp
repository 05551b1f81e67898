/*
 * Keeps a process-wide record, keyed by bare JID, of each contact's last presence type and last
 * show/status detail, both guarded by one recursive mutex. user() reduces a full JID to its bare
 * form, updates or erases the type, and posts a notification only after the lock is released. The
 * roster filter reads types through userPresence() to tag and order roster entries. clear()
 * empties both maps together.
 */
#include "xmpp/facade/XmppUserPresence.h"

#include "xmpp/stream/XMPPJID.h"

#include "base/NotificationCenter.h"

#include <algorithm>
#include <set>

const char* const XmppUserPresenceNotification = "XmppUserPresenceNotification";

XmppUserPresence& XmppUserPresence::sharedInstance() {
    static XmppUserPresence instance;
    return instance;
}

XmppUserPresence::XmppUserPresence() = default;

// When parsing fails, the text up to the first '/' is used, or all of it when there is no '/'.
std::string XmppUserPresence::bareJidOf(const std::string& jid) {
    if (auto parsed = XMPPJID::parse(jid)) return parsed->bare();
    return jid.substr(0, jid.find('/'));
}

void XmppUserPresence::user(const std::string& fullJid, const std::string& presence) {
    // An "error" presence leaves the record untouched and posts nothing.
    if (presence == "error") return;
    const std::string bare = bareJidOf(fullJid);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (presence.empty()) {
            userPresenceDic_.erase(bare);
        } else {
            userPresenceDic_[bare] = presence;
        }
    }
    // Built and posted after the lock scope ends; for a removal the posted value is the empty
    // presence itself.
    base::Value object = base::Value::object();
    object[bare] = presence;
    base::NotificationCenter::defaultCenter().post(XmppUserPresenceNotification, std::move(object));
}

std::optional<std::string> XmppUserPresence::userPresence(const std::string& bareJid) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = userPresenceDic_.find(bareJid);
    if (it == userPresenceDic_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> XmppUserPresence::allOnlineUser() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(userPresenceDic_.size());
    // Any recorded type counts, whatever its value; only an empty presence removes a JID.
    for (const auto& [jid, type] : userPresenceDic_) out.push_back(jid);
    return out;
}

void XmppUserPresence::setUserPresenceStatus(const std::string& bareJid,
                                             const base::Value& status) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    userPresenceStatusDic_[bareJid] = status;
}

std::optional<base::Value> XmppUserPresence::userPresenceStatus(const std::string& bareJid) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = userPresenceStatusDic_.find(bareJid);
    if (it == userPresenceStatusDic_.end()) return std::nullopt;
    return it->second;
}

std::vector<base::Value> XmppUserPresence::filterOnlineUserWithRotserList(
    std::vector<base::Value>& rosterList, int32_t* onlineCount) const {
    std::set<std::string> online;
    std::vector<std::pair<std::string, size_t>> keyed;
    keyed.reserve(rosterList.size());
    for (size_t i = 0; i < rosterList.size(); ++i) {
        auto& entry = rosterList[i];
        std::string jid;
        if (entry.is_object() && entry.contains("jid") && entry["jid"].is_string()) {
            jid = bareJidOf(entry["jid"].get<std::string>());
        }
        // Entries without a string "jid" get an empty key, which counts as online only if an empty
        // bare JID was recorded. userPresence takes the recursive mutex once per entry; the roster
        // itself is read without it.
        const bool isOnline = userPresence(jid).has_value();
        if (entry.is_object()) entry["online"] = isOnline;
        if (isOnline) online.insert(jid);
        keyed.emplace_back(jid, i);
    }
    std::vector<size_t> order(rosterList.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted, not entries, so rosterList keeps its own order; e.g. keys b (online), a
    // (offline), c (online) give b, c, a. stable_sort keeps duplicate JIDs in input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool oa = online.count(keyed[a].first) > 0;
        const bool ob = online.count(keyed[b].first) > 0;
        if (oa != ob) return oa;
        return keyed[a].first < keyed[b].first;
    });
    std::vector<base::Value> sorted;
    sorted.reserve(order.size());
    for (size_t i : order) sorted.push_back(rosterList[i]);
    // Duplicate online JIDs count once, since the set holds distinct keys.
    if (onlineCount) *onlineCount = static_cast<int32_t>(online.size());
    return sorted;
}

void XmppUserPresence::clear() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    userPresenceDic_.clear();
    userPresenceStatusDic_.clear();
}
