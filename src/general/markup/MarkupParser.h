#pragma once
#include "general/markup/AttributedString.h"
#include "general/markup/ImageDescriptor.h"
#include "general/markup/LinkResult.h"
#include "general/markup/MessageFacts.h"

#include <QColor>
#include <QFont>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// Turns a message body written in the message mark-up into a rich text: an
// attributed string with one placeholder character for each emoticon and
// picture, the links of the text, and one image descriptor per placeholder.
//
// A mark-up object is `[obj type="<type>" value="<value>" ...]` on one line;
// its type says what it is: "image" (a picture: a file address relative to
// the file server, an http address, or "imageData" for a picture being
// composed, kept in the resource cache under the message id), "emoticon"
// (value the shortcut in square brackets, width the pack id), "url" (a
// link) or "atStrType" (a mention of the reader, made here from "@" and the
// reader's nickname). Anything else is shown as it stands.
//
// One parser per message; main thread.
class MarkupParser {
public:
    using Attributes = std::map<QString, QString>;
    using Callback = std::function<void(const AttributedString& text, const std::vector<LinkResult>& links)>;

    static constexpr const char* kImageData = "imageData";
    static constexpr const char* kFailedPicture = "aio_ogactivity_fail@2x.png";
    static constexpr const char* kEmoticonFallback = "[表情]";

    MarkupParser() = default;

    // Parses a non-empty body and calls `callback` once, before returning,
    // with the text and its links; an empty body calls nothing. The image
    // descriptors are added to images().
    void attrStringFromMarkupAddtion(const MessageFacts& message, const Callback& callback);

    // Reset by every parse: the direction's text colour, then each link colour.
    const std::vector<QColor>& colors() const { return colors_; }
    // Never emptied: a second parse on the same parser adds to the first's.
    const std::vector<ImageDescriptor>& images() const { return images_; }
    // Whether a picture or emoticon stood in for one still missing (being
    // fetched, or failed): a later parse may show it.
    bool missingPictures() const { return missingPictures_; }

    // What a parse reads besides the message: the text, link and mention
    // colours and the reader (nickname, id, file server). A text parsed
    // under another look is stale.
    static QString look();

    static Attributes getObjectInfoFromString(const QString& text);
    static QString delQuoteForString(const QString& text);
    // "GIF", "PNG", "JPEG", or nothing (fewer than 9 bytes, or another kind).
    static std::optional<QString> getFileExt(std::string_view data);
    // The font of every text run: the chat font size minus 4 points, fixed
    // at the first call for the life of the process.
    static QFont getFont();

    static const QRegularExpression& objectPattern();
    static QColor textColor(int32_t direction);
    static QColor linkColor(int32_t direction);
    static QColor mentionColor();

private:
    void appendPicture(const MessageFacts& message, const QString& value);
    void appendEmoticon(const MessageFacts& message, const Attributes& attributes);
    void appendLink(const QString& value, int32_t direction);
    void appendMention(const QString& nickname);

    std::vector<QColor> colors_;
    std::vector<ImageDescriptor> images_;
    AttributedString text_;
    std::vector<LinkResult> links_;
    bool missingPictures_ = false;
};
