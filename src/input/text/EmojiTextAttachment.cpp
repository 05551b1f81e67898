/*
 * Gives emoticon attachments fixed bounds and builds the mark-up object that is sent for them.
 */
#include "input/text/EmojiTextAttachment.h"

QRectF EmojiTextAttachment::attachmentBounds() const
{
    return QRectF(0, -2, 20, 20);
}

std::optional<std::string> EmojiTextAttachment::getSendText() const
{
    if (!shortCut) return std::nullopt;
    return emoticonObject(*shortCut, packageId);
}

std::string EmojiTextAttachment::emoticonObject(const std::string& shortcut, const std::optional<std::string>& packageId)
{
    std::string object = "[obj type=\"emoticon\" value=\"[" + shortcut + "]\" ";
    // An empty pack id counts as none: shortcut "ok" with pack "7" gives [obj type="emoticon"
    // value="[ok]" width=7 height=0 ].
    if (packageId && !packageId->empty()) object += "width=" + *packageId + " ";
    return object + "height=0 ]";
}
