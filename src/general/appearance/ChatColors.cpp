/*
 * Reads and repairs the four chat colours the user can set, which are stored under
 * "kChatColorInfo" in the application scope of the settings store. Every read starts from the
 * entry's default. The stored value replaces it only when parseEntry accepts both of the entry's
 * fields, so a half-valid entry never mixes with the default. normalized returns a dictionary
 * whose four entries all pass isWellFormed. The QColor helpers read the store again on every call.
 */
#include "general/appearance/ChatColors.h"

#include "general/categories/UIColorUtility.h"

#include "store/ZarvoUserCacheManager.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// This is the order that defaults and normalized walk. Each Entry appears once, so each key is
// written at most once.
constexpr ChatColors::Entry kEntries[] = {ChatColors::Entry::MyBubble, ChatColors::Entry::MyFont,
                                          ChatColors::Entry::OtherBubble, ChatColors::Entry::OtherFont};

// A whole decimal text read as a number (blanks around it allowed).
bool numberFromText(const base::Value& value, double* number)
{
    if (!value.is_string()) {
        return false;
    }
    const std::string& text = value.get_ref<const std::string&>();
    // strtod skips leading blanks itself, and only trailing spaces are skipped below. So " 42 "
    // reads as 42, while "42px" fails at the end-of-text check.
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // No characters were consumed, so "" or "abc" reads as no number.
    if (end == text.c_str()) {
        return false;
    }
    while (*end == ' ') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    *number = v;
    return true;
}

// A whole number from 0 to 0xFFFFFF (a float with no fraction, or a decimal
// text, counts).
bool readHex(const base::Value& value, int64_t* hex)
{
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        // An unsigned value is compared as unsigned, so one beyond int64_t's range is turned down
        // here before the signed test sees it.
        if (value.is_number_unsigned() && value.get<uint64_t>() > 0xFFFFFFu) {
            return false;
        }
        if (v < 0 || v > 0xFFFFFF) {
            return false;
        }
        *hex = v;
        return true;
    }
    double v = 0;
    // Floats and decimal texts meet the same whole-number test. 255.0 and "255" both give 255,
    // while 255.5 or 16777216 give false.
    if (value.is_number_float() || numberFromText(value, &v)) {
        if (value.is_number_float()) {
            v = value.get<double>();
        }
        if (!std::isfinite(v) || v != std::floor(v) || v < 0 || v > 0xFFFFFF) {
            return false;
        }
        *hex = static_cast<int64_t>(v);
        return true;
    }
    return false;
}

bool readAlpha(const base::Value& value, double* alpha)
{
    double v = 0;
    // Integers count too, so 1 reads as 1.0. Values outside 0 to 1 are rejected, not clamped.
    if (value.is_number()) {
        v = value.get<double>();
    } else if (!numberFromText(value, &v)) {
        return false;
    }
    if (!std::isfinite(v) || v < 0 || v > 1) {
        return false;
    }
    *alpha = v;
    return true;
}

bool parseEntry(const base::Value& entry, ChatColors::Colour* colour)
{
    if (!entry.is_object()) {
        return false;
    }
    auto hex = entry.find(ChatColors::kColorHex);
    auto alpha = entry.find(ChatColors::kAlpha);
    // The entry is parsed into a local and copied out only when both fields pass. A failing entry
    // leaves *colour, the caller's default, untouched.
    ChatColors::Colour parsed;
    if (hex == entry.end() || alpha == entry.end() || !readHex(*hex, &parsed.colorHex) ||
        !readAlpha(*alpha, &parsed.alpha)) {
        return false;
    }
    *colour = parsed;
    return true;
}

}  // namespace

const char* ChatColors::key(Entry entry)
{
    switch (entry) {
    case Entry::MyBubble:
        return "kMyBubbleColor";
    case Entry::MyFont:
        return "kMyFontColor";
    case Entry::OtherBubble:
        return "kOtherBubbleColor";
    case Entry::OtherFont:
        return "kOtherFontColor";
    }
    return "";
}

ChatColors::Colour ChatColors::defaultColour(Entry entry)
{
    switch (entry) {
    case Entry::MyBubble:
        return {0x3CC97C, 1};
    case Entry::MyFont:
        return {0xFFFFFF, 1};
    case Entry::OtherBubble:
        return {0xFFFFFF, 1};
    case Entry::OtherFont:
        return {0x000000, 1};
    }
    return {};
}

base::Value ChatColors::toValue(const Colour& colour)
{
    return base::Value{{kColorHex, colour.colorHex}, {kAlpha, colour.alpha}};
}

base::Value ChatColors::defaults()
{
    base::Value out = base::Value::object();
    for (Entry entry : kEntries) {
        out[key(entry)] = toValue(defaultColour(entry));
    }
    return out;
}

bool ChatColors::isWellFormed(const base::Value& entry)
{
    Colour ignored;
    return parseEntry(entry, &ignored);
}

ChatColors::Colour ChatColors::read(const base::Value& info, Entry entry)
{
    Colour colour = defaultColour(entry);
    if (info.is_object()) {
        auto it = info.find(key(entry));
        if (it != info.end()) {
            // The result is ignored on purpose: on failure, colour keeps the default set above.
            // For example, MyBubble stored as {"colorHex": 16777216, "alpha": 1} reads as 0x3CC97C
            // with alpha 1.
            parseEntry(*it, &colour);
        }
    }
    return colour;
}

base::Value ChatColors::normalized(const base::Value& info)
{
    // Other keys and well-formed entries stay exactly as stored, including texts such as "255". A
    // stored value that is not an object starts empty and so comes back as the four defaults.
    base::Value out = info.is_object() ? info : base::Value::object();
    for (Entry entry : kEntries) {
        auto it = out.find(key(entry));
        if (it == out.end() || !isWellFormed(*it)) {
            out[key(entry)] = toValue(defaultColour(entry));
        }
    }
    return out;
}

ChatColors::Colour ChatColors::colour(Entry entry)
{
    // Nothing is cached, so a change made elsewhere shows at the next call.
    return read(ZarvoUserCacheManager::shareInstance().appObjectForKey(kChatColorInfo), entry);
}

QColor ChatColors::qcolor(const Colour& colour)
{
    return UIColorUtility::colorWithHex(colour.colorHex, colour.alpha);
}

QColor ChatColors::qcolor(Entry entry)
{
    return qcolor(colour(entry));
}
