#pragma once
#include <optional>
#include <string>

// The display name of a group member known by a nick (the user name), a
// user id or a JID, from the stored users, with a process-wide cache: a name
// once found is kept for the life of the process; a user not found (or with
// an empty name) is asked of the store again at the next call. Main thread.
class GroupNickNameHelper {
public:
    GroupNickNameHelper() = delete;

    // The display name, or the argument itself when the store knows none;
    // nothing for nothing.
    static std::optional<std::string> getGroupMemberNickNameByVkoId(const std::optional<std::string>& vkoId);
    static std::string displayName(const std::string& vkoId);
    // Forgets every kept name (a test's fresh process).
    static void clearCache();
};
