#pragma once
#include "base/Value.h"

#include <optional>
#include <string>

// The facts of the signed-in session that the text and bubble views read:
// who the user is, the remote key of the service's HTTP calls, the file
// server root of the current server list. The IM manager implements it;
// until one is installed nobody is signed in.
class SessionFacts {
public:
    virtual ~SessionFacts() = default;

    virtual std::optional<std::string> getLastUserName() = 0;
    virtual std::string myRemotelogginKey() = 0;
    // The user's own bare jid.
    virtual std::string getLastJid() = 0;
    // The user's display name; nothing while unknown.
    virtual std::optional<std::string> myNickname() = 0;
    // The file server root, without a trailing slash.
    virtual std::string innerFileHttpHost() = 0;
    // The stored user row of a jid (with "Name"), or null.
    virtual base::Value getUserInfoByUserId(const std::string& jid) = 0;
};
