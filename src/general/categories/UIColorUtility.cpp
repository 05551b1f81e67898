/*
 * Builds every named colour from a 0xRRGGBB value at full opacity through colorWithHex. The one
 * exception is the selected-text colour, which is given directly in float components. The four
 * bubble colours are forwarded to ChatColors and are not built here.
 */
#include "general/categories/UIColorUtility.h"

#include "general/appearance/ChatColors.h"

#include <algorithm>
#include <cstdlib>

namespace {

QColor opaque(int64_t hex)
{
    return UIColorUtility::colorWithHex(hex, 1);
}

}  // namespace

QColor UIColorUtility::colorWithHex(int64_t hex, double alpha)
{
    // The shifts and masks read one byte each, and bits above 24 are ignored: 0x336699 gives 51,
    // 102 and 153, which become 0.2, 0.4 and 0.6.
    const int red = static_cast<int>((hex >> 16) & 0xFF);
    const int green = static_cast<int>((hex >> 8) & 0xFF);
    const int blue = static_cast<int>(hex & 0xFF);
    // Opacity outside 0 to 1 is held at the nearer end, as a colour's would be.
    const float opacity = alpha >= 0 ? static_cast<float>(std::min(alpha, 1.0)) : 0.0f;
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, opacity);
}

// Each palette colour is a fixed hex value through opaque, so alpha is always 1.
QColor UIColorUtility::velkoBlueColor() { return opaque(0x1BA9BA); }
QColor UIColorUtility::velkoRedColor() { return opaque(0xFF4500); }
QColor UIColorUtility::velkoGrayColor() { return opaque(0xC7CED4); }
QColor UIColorUtility::spectralColorWhiteColor() { return opaque(0xFFFFFF); }
QColor UIColorUtility::spectralColorLightColor() { return opaque(0xEEF2F4); }
QColor UIColorUtility::spectralColorGrayDarkColor() { return opaque(0x333333); }
QColor UIColorUtility::spectralColorGrayColor() { return opaque(0xDBE0E6); }
QColor UIColorUtility::spectralColorGrayBlueColor() { return opaque(0x597A96); }
QColor UIColorUtility::spectralColorDarkBlueColor() { return opaque(0x275482); }
QColor UIColorUtility::spectralColorBlueColor() { return opaque(0x29B8E7); }
QColor UIColorUtility::spectralColorLightBlueColor() { return opaque(0x90D9ED); }
QColor UIColorUtility::zarvoSplitLineColor() { return opaque(0xD1D1D1); }
QColor UIColorUtility::zarvoTableDefaultColor() { return opaque(0xF4F4F4); }
QColor UIColorUtility::zarvoTextBlackColor() { return opaque(0x333333); }
QColor UIColorUtility::zarvoTextLightColor() { return opaque(0x999999); }
QColor UIColorUtility::zarvoReplyUserNameColor() { return opaque(0x5C6C96); }
QColor UIColorUtility::zarvoIconNomalColor() { return opaque(0xA9B7B7); }
QColor UIColorUtility::zarvoIconSelectColor() { return opaque(0x11CD6E); }
QColor UIColorUtility::zarvoChatBgColor() { return opaque(0xF4F4F4); }
// Pure blue, given directly as float components rather than through a hex value.
QColor UIColorUtility::zarvoTextSelectedColor() { return QColor::fromRgbF(0, 0, 1, 1); }

// These four read the user's chat colours through ChatColors on each call rather than from a fixed
// value.
QColor UIColorUtility::leftBallocColor() { return ChatColors::otherBubbleColor(); }
QColor UIColorUtility::leftBallocFontColor() { return ChatColors::otherFontColor(); }
QColor UIColorUtility::rightBallocColor() { return ChatColors::myBubbleColor(); }
QColor UIColorUtility::rightBallocFontColor() { return ChatColors::myFontColor(); }
