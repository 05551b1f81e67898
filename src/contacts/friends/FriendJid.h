#pragma once
#include <optional>
#include <string>

// A JID made from a typed user name: the name must not be empty and must
// pass XMPP nodeprep (so "@", "/" and the like cannot change what the JID
// names); the prepared name joined to the domain.
class FriendJid {
public:
    FriendJid() = delete;

    static std::optional<std::string> make(const std::string& userName, const std::string& domain);
    // The name after nodeprep, or nothing when it is empty or not allowed.
    static std::optional<std::string> nodeprep(const std::string& userName);
};
