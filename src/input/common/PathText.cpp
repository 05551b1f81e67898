/*
 * Joins and splits path text held in plain strings. Every function first passes its input through
 * tidy, so doubled and trailing slashes never reach the component and extension logic.
 */
#include "input/common/PathText.h"

namespace {

// Makes each run of "/" into one and drops trailing slashes but keeps a lone "/". For example
// "a//b/" becomes "a/b", "///" becomes "/", and "" stays "".
std::string tidy(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::string PathText::appendingPathComponent(const std::string& base, const std::string& component)
{
    if (base.empty()) return tidy(component);
    if (component.empty()) return tidy(base);
    return tidy(base + "/" + component);
}

std::string PathText::lastPathComponent(const std::string& path)
{
    const std::string t = tidy(path);
    if (t == "/") return t;
    const auto slash = t.rfind('/');
    return slash == std::string::npos ? t : t.substr(slash + 1);
}

std::string PathText::pathExtension(const std::string& path)
{
    const std::string last = lastPathComponent(path);
    const auto dot = last.rfind('.');
    // A leading dot, as in ".hidden", counts as no extension; "a.tar.gz" gives "gz".
    return dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot + 1);
}

std::string PathText::deletingPathExtension(const std::string& path)
{
    const std::string t = tidy(path);
    const std::string ext = pathExtension(t);
    return ext.empty() ? t : t.substr(0, t.size() - ext.size() - 1);
}
