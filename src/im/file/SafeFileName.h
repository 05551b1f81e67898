#pragma once
#include <optional>
#include <string>
#include <string_view>

// File names that come from outside (the last component of an address, a
// group id, a head image's name, a voice message's file name, a pack id, an
// emoticon shortcut, a sticker's image name) and must stay inside the folder
// they are joined to: the one check of every layer.
class SafeFileName {
public:
    // The name when it is one plain path component: not empty, not starting
    // with "." (so neither "." nor ".." nor a hidden file), and free of "/",
    // "\" and NUL; none otherwise.
    static std::optional<std::string> checked(const std::string& name);
    static bool isValid(std::string_view name);
    // The last "/"-separated component of an address text, checked.
    static std::optional<std::string> lastComponent(const std::string& text);
    // `folder` joined with a checked name; none when the name is refused or
    // the folder is empty.
    static std::optional<std::string> inFolder(const std::string& folder, const std::string& name);
};
