#pragma once
#include <optional>
#include <string>

// File names that come from outside (the last component of an address, a
// group id, a public account's head image) and must stay inside the folder
// they are joined to.
class SafeFileName {
public:
    // The name when it is one: not empty, not "." or "..", and free of "/",
    // "\" and NUL; none otherwise.
    static std::optional<std::string> checked(const std::string& name);
    // The last "/"-separated component of an address text, checked.
    static std::optional<std::string> lastComponent(const std::string& text);
    // `folder` joined with a checked name; none when the name is refused or
    // the folder is empty.
    static std::optional<std::string> inFolder(const std::string& folder, const std::string& name);
};
