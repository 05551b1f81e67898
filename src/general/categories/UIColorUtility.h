#pragma once
#include <QColor>

#include <cstdint>

// Every screen's colours: a 0xRRGGBB constructor, the named palette and the
// four chat-bubble colours that the user can change (kept in the settings
// store under "kChatColorInfo"). Left means received messages, right own ones.
class UIColorUtility {
public:
    static constexpr const char* kChatColorInfo = "kChatColorInfo";
    static constexpr const char* kMyBubbleColor = "kMyBubbleColor";
    static constexpr const char* kMyFontColor = "kMyFontColor";
    static constexpr const char* kOtherBubbleColor = "kOtherBubbleColor";
    static constexpr const char* kOtherFontColor = "kOtherFontColor";
    static constexpr const char* kColorHex = "colorHex";
    static constexpr const char* kAlpha = "alpha";

    UIColorUtility() = delete;

    // Only the low 24 bits of `hex` are read; each component is its byte / 255.
    static QColor colorWithHex(int64_t hex, double alpha);

    static QColor velkoBlueColor();
    static QColor velkoRedColor();
    static QColor velkoGrayColor();
    static QColor spectralColorWhiteColor();
    static QColor spectralColorLightColor();
    static QColor spectralColorGrayDarkColor();
    static QColor spectralColorGrayColor();
    static QColor spectralColorGrayBlueColor();
    static QColor spectralColorDarkBlueColor();
    static QColor spectralColorBlueColor();
    static QColor spectralColorLightBlueColor();
    static QColor zarvoSplitLineColor();
    static QColor zarvoTableDefaultColor();
    static QColor zarvoTextBlackColor();
    static QColor zarvoTextLightColor();
    static QColor zarvoReplyUserNameColor();
    static QColor zarvoIconNomalColor();
    static QColor zarvoIconSelectColor();
    static QColor zarvoChatBgColor();
    static QColor zarvoTextSelectedColor();

    // The appearance settings' chat colours (ChatColors): read from the
    // settings store on every call, so a saved change shows at the next cell
    // that asks; a malformed entry reads as its default.
    static QColor leftBallocColor();
    static QColor leftBallocFontColor();
    static QColor rightBallocColor();
    static QColor rightBallocFontColor();
};
