#include "contacts/friends/FriendJid.h"

#include <stringprep.h>

#include <vector>

std::optional<std::string> FriendJid::nodeprep(const std::string& userName) {
    // A node is at most 1023 bytes.
    if (userName.empty() || userName.size() > 1023) return std::nullopt;
    std::vector<char> buffer(1024, '\0');
    std::copy(userName.begin(), userName.end(), buffer.begin());
    if (stringprep(buffer.data(), buffer.size(), static_cast<Stringprep_profile_flags>(0), stringprep_xmpp_nodeprep) !=
        STRINGPREP_OK)
        return std::nullopt;
    std::string prepared(buffer.data());
    if (prepared.empty()) return std::nullopt;
    return prepared;
}

std::optional<std::string> FriendJid::make(const std::string& userName, const std::string& domain) {
    const auto node = nodeprep(userName);
    if (!node || domain.empty()) return std::nullopt;
    return *node + "@" + domain;
}
