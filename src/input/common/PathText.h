#pragma once
#include <string>

// Path texts as the emoticon and sticker stores build them: joined by "/"
// with doubled and trailing slashes dropped, the last component, the
// extension.
class PathText {
public:
    PathText() = delete;

    // `base` + "/" + `component`, with runs of "/" made one and no trailing
    // "/" (except for the root alone); `component` alone when base is empty.
    static std::string appendingPathComponent(const std::string& base, const std::string& component);
    // The text after the last "/" (trailing slashes ignored).
    static std::string lastPathComponent(const std::string& path);
    // The extension of the last component, without the dot; "" when none.
    static std::string pathExtension(const std::string& path);
    // The path without the extension of its last component.
    static std::string deletingPathExtension(const std::string& path);
};
