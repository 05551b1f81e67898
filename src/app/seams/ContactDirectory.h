#pragma once
#include "base/Value.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

// The look-ups of users and groups that the main tabs' search and the URL
// handler ask of the IM manager: its user search (with the roster's
// descriptions), the roster refresh, group lists, cards and head images,
// the users' head images from its image cache, online states. The default
// asks the process's IM manager; tests may install another.
class ContactDirectory {
public:
    virtual ~ContactDirectory() = default;
    static ContactDirectory& shared();
    static void install(std::unique_ptr<ContactDirectory> directory);

    // Stored users matching the text (rows with "XmppId", "UserId", "Name" ...).
    virtual base::Value searchUserListBySearchStr(const std::string& text);
    // Refreshes the roster caches when a day old, else loads them; blocks.
    virtual void checkRosterList(bool force);
    // The user's stored groups ("GroupId", "Name" ...), or null.
    virtual base::Value getMyGroupList();
    // The stored card of a group ("Topic", "Name" ...), or null.
    virtual base::Value getGroupCardByGroupId(const std::string& groupId);
    virtual QImage getGroupImageByGroupId(const std::string& groupId);
    virtual QImage getUserHeaderImageByUserId(const std::string& jid);
    // The stored row of a user ("UserId", "XmppId", "Name" ...), or null.
    virtual base::Value getUserInfoByUserId(const std::string& jid);
    // "online", "away", another text, or nothing when offline or unknown.
    virtual std::optional<std::string> userOnlineStatus(const std::string& jid);
};
