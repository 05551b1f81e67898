#pragma once
#include <QRectF>

#include <optional>
#include <string>

// One emoticon inside the text being typed: the pack it was picked from, its
// code and its visible text ("[tip]"). Drawn 20 × 20 points, 2 points below
// the baseline, whatever the font; sent as an emoticon mark-up object.
class EmojiTextAttachment {
public:
    std::optional<std::string> packageId;
    std::optional<std::string> shortCut;
    std::optional<std::string> tipsName;

    // Always (0, -2, 20, 20).
    QRectF attachmentBounds() const;
    // "[obj type="emoticon" value="[<shortcut>]" width=<pack id> height=0 ]";
    // without a pack id the width is left out. Nothing without a shortcut.
    std::optional<std::string> getSendText() const;

    // The emoticon object for a shortcut and pack id.
    static std::string emoticonObject(const std::string& shortcut, const std::optional<std::string>& packageId);
};
