/*
 * Looks up and decodes request fields. queryValue, formValue and header return the first pair with
 * a matching name from the stored lists, and header ignores case. parseQuery splits query or form
 * text into decoded pairs in the order they were sent.
 */
#include "service/RecordedRequest.h"

#include <strings.h>

namespace {

std::optional<std::string> find(const RecordedRequest::Pairs& pairs, const std::string& name,
                                bool ignoreCase)
{
    // A linear scan in stored order, so the first of several repeated names wins.
    for (const auto& [key, value] : pairs) {
        if (ignoreCase ? strcasecmp(key.c_str(), name.c_str()) == 0 : key == name) {
            return value;
        }
    }
    return std::nullopt;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> RecordedRequest::queryValue(const std::string& name) const
{
    return find(query, name, false);
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    return find(headers, name, true);
}

std::optional<std::string> RecordedRequest::formValue(const std::string& name) const
{
    return find(form, name, false);
}

const RecordedRequest::Part* RecordedRequest::part(const std::string& name) const
{
    for (const auto& item : parts) {
        if (item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

std::string RecordedRequest::decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

RecordedRequest::Pairs RecordedRequest::parseQuery(const std::string& text)
{
    Pairs pairs;
    size_t start = 0;
    // The <= lets a text ending in "&" loop once more. Empty items are skipped, and an item
    // without "=" gets an empty value; for example, "a&b=1&" gives (a, "") and (b, "1").
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string item = text.substr(start, end - start);
        if (!item.empty()) {
            size_t eq = item.find('=');
            if (eq == std::string::npos) {
                pairs.emplace_back(decode(item), "");
            } else {
                pairs.emplace_back(decode(item.substr(0, eq)), decode(item.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return pairs;
}
