/*
 * Reduces every caller to one test, checked(); the other methods only pick the component or join
 * the folder around it.
 */
#include "im/file/SafeFileName.h"

std::optional<std::string> SafeFileName::checked(const std::string& name) {
    // Not "." or "..", and no hidden file either.
    if (name.empty() || name.front() == '.') return std::nullopt;
    // The length argument keeps the NUL inside the set of refused characters, where a plain
    // literal would end before it.
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return std::nullopt;
    return name;
}

std::optional<std::string> SafeFileName::lastComponent(const std::string& text) {
    const size_t slash = text.rfind('/');
    return checked(slash == std::string::npos ? text : text.substr(slash + 1));
}

std::optional<std::string> SafeFileName::inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return std::nullopt;
    auto safe = checked(name);
    if (!safe) return std::nullopt;
    // Adds a separator only when the folder lacks one, so no doubled slash.
    return folder.back() == '/' ? folder + *safe : folder + "/" + *safe;
}

bool SafeFileName::isValid(std::string_view name) { return checked(std::string(name)).has_value(); }
