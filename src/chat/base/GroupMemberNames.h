#pragma once
#include <functional>
#include <optional>
#include <string>

// The display name of a group member as the cells show it above a received
// group row. The contacts subsystem installs its own look-up; until then
// the IM manager's user row of the name gives its "Name", else the given
// text itself stands.
class GroupMemberNames {
public:
    using Source = std::function<std::string(const std::string& nameOrId)>;

    GroupMemberNames() = delete;

    static std::string displayName(const std::string& nameOrId);
    // Null puts the IM manager's look-up back.
    static void setSource(Source source);
};
