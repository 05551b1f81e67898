#pragma once
#include "base/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Name of the notification posted for every recorded presence; its object is
// the one-entry dictionary {bare JID: presence type}.
extern const char* const XmppUserPresenceNotification;

// What contacts last announced about their presence, by bare JID: the type of
// the last presence, and the show/status detail of the last show change.
class XmppUserPresence {
public:
    static XmppUserPresence& sharedInstance();
    XmppUserPresence();

    // Records the presence type under the bare form of `fullJid` ("" removes
    // the entry; "error" changes nothing), then posts
    // XmppUserPresenceNotification on the calling thread.
    void user(const std::string& fullJid, const std::string& presence);
    // The recorded type, or nullopt.
    std::optional<std::string> userPresence(const std::string& bareJid) const;
    // Every bare JID with a recorded type, in no defined order.
    std::vector<std::string> allOnlineUser() const;

    // Detail dictionary {"show": text, "status": text (when there was one)}.
    void setUserPresenceStatus(const std::string& bareJid, const base::Value& status);
    // The detail dictionary, or nullopt.
    std::optional<base::Value> userPresenceStatus(const std::string& bareJid) const;

    // Tags each entry's "online" (a boolean) in place, returns a copy ordered
    // online first and then by bare JID (plain byte order), and writes the
    // number of distinct online bare JIDs to *onlineCount.
    std::vector<base::Value> filterOnlineUserWithRotserList(std::vector<base::Value>& rosterList,
                                                            int32_t* onlineCount) const;

    // Forgets everything (tests and a fresh login).
    void clear();

    static std::string bareJidOf(const std::string& jid);

private:
    mutable std::recursive_mutex mutex_;
    std::map<std::string, std::string> userPresenceDic_;
    std::map<std::string, base::Value> userPresenceStatusDic_;
};
