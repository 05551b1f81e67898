#pragma once
#include "base/Value.h"

#include <QColor>

#include <cstdint>

// The four chat colours the user can set: the background and the text of
// the user's own bubbles and of received bubbles. Device-wide (application
// scope of the settings store, key "kChatColorInfo"), read on every call.
//
// The stored value is {"kMyBubbleColor", "kMyFontColor", "kOtherBubbleColor",
// "kOtherFontColor"}, each {"colorHex": 0xRRGGBB, "alpha": 0 to 1} (numbers,
// or their decimal texts). An entry that is missing or malformed (not an
// object, a colour that is no whole number from 0 to 0xFFFFFF, an opacity
// missing or no number from 0 to 1) reads as that entry's default: the
// server copy of another device may hold anything. Any thread.
class ChatColors {
public:
    enum class Entry { MyBubble, MyFont, OtherBubble, OtherFont };

    struct Colour {
        int64_t colorHex = 0;
        double alpha = 1;
        bool operator==(const Colour& other) const = default;
    };

    static constexpr const char* kChatColorInfo = "kChatColorInfo";
    static constexpr const char* kColorHex = "colorHex";
    static constexpr const char* kAlpha = "alpha";

    ChatColors() = delete;

    // "kMyBubbleColor" ...
    static const char* key(Entry entry);
    static Colour defaultColour(Entry entry);
    // The four defaults as they are stored.
    static base::Value defaults();
    // Whether one stored entry is well formed.
    static bool isWellFormed(const base::Value& entry);
    // The entry of a stored dictionary, or its default.
    static Colour read(const base::Value& info, Entry entry);
    // A stored dictionary with every entry well formed: malformed or
    // missing entries replaced by their defaults, others kept as they are.
    static base::Value normalized(const base::Value& info);
    static base::Value toValue(const Colour& colour);

    // The stored colour of an entry (or its default).
    static Colour colour(Entry entry);
    static QColor qcolor(Entry entry);
    static QColor qcolor(const Colour& colour);

    static QColor myBubbleColor() { return qcolor(Entry::MyBubble); }
    static QColor myFontColor() { return qcolor(Entry::MyFont); }
    static QColor otherBubbleColor() { return qcolor(Entry::OtherBubble); }
    static QColor otherFontColor() { return qcolor(Entry::OtherFont); }
};
