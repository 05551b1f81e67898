/*
 * Turns a chat message's mark-up into styled text for the rich text label: plain runs, links,
 * mentions of the reader, inline pictures and emoticons. Each object stands in the text either as
 * coloured text or as one placeholder character. attrStringFromMarkupAddtion drives the parse: it
 * rewrites the reader's own mentions into objects, walks the objects found by objectPattern, and
 * hands each known type to one append method. Those methods add to text_ and record links in
 * links_ or pictures in images_. Paths answered by the resource and emoticon services are used
 * only when FolderGuard places them inside their folder. A missing picture starts a fetch and sets
 * missingPictures_.
 */
#include "general/markup/MarkupParser.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "general/markup/EmoticonImages.h"
#include "general/markup/FolderGuard.h"
#include "general/markup/MarkupServices.h"
#include "general/markup/PictureFetcher.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// A picture's size in points.
QSizeF pointSize(const QImage& image)
{
    // A ratio that is not positive counts as 1. Example: a 300×300 pixel picture at ratio 3 is
    // 100×100 points.
    const double scale = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1;
    return QSizeF(image.width() / scale, image.height() / scale);
}

// Inline pictures are at most a third of the screen wide and high; smaller
// ones keep their size.
QSizeF fitted(QSizeF size)
{
    // Example: a screen 390 points wide gives a limit of 130, and a 260×100 picture scales by
    // min(0.5, 1.3) = 0.5 to 130×50, keeping its aspect ratio.
    const double limit = toolkit::Screen::metrics().size.width() / 3;
    double w = size.width();
    double h = size.height();
    if (w > limit || h > limit) {
        const float factor = std::min(static_cast<float>(limit / w), static_cast<float>(limit / h));
        w *= factor;
        h *= factor;
    }
    return QSizeF(w, h);
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// Gives nothing when there is no path or it does not resolve below the folder; otherwise it gives
// the path as passed in, not the resolved one.
std::optional<QString> pathInside(const std::optional<std::string>& path, const std::string& folder)
{
    if (!path) {
        return std::nullopt;
    }
    const QString p = fromStd(*path);
    if (!FolderGuard::isInside(p, fromStd(folder))) {
        return std::nullopt;
    }
    return p;
}

}  // namespace

// Matches [obj type="…" value="…" …] objects case-insensitively. Every part is lazy, so type and
// value end at their first closing quote, the object ends at the first ']' after the value, and no
// part crosses a line end.
const QRegularExpression& MarkupParser::objectPattern()
{
    // "." of the original grammar: anything but a line end.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\[obj type="([^\n\x0B\f\r\x{85}\x{2028}\x{2029}]*?)" )re"
                       R"re(value="([^\n\x0B\f\r\x{85}\x{2028}\x{2029}]*?)")re"
                       R"re(([^\n\x0B\f\r\x{85}\x{2028}\x{2029}]*?)\])re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QColor MarkupParser::textColor(int32_t direction)
{
    // Direction 0 takes the right-balloon font colour and any other value the left one; linkColor
    // splits on direction the same way.
    return direction == 0 ? UIColorUtility::rightBallocFontColor() : UIColorUtility::leftBallocFontColor();
}

QColor MarkupParser::linkColor(int32_t direction)
{
    return UIColorUtility::colorWithHex(direction == 0 ? 0x00FFFD : 0x009AD6, 1);
}

QString MarkupParser::look()
{
    auto session = MarkupServices::session();
    QStringList parts;
    // Each colour goes in as its hex RGBA value, so the joined string changes whenever a colour,
    // the nickname, the jid or the file host changes.
    for (const QColor& colour : {textColor(0), textColor(1), linkColor(0), linkColor(1), mentionColor()}) {
        parts << QString::number(colour.rgba(), 16);
    }
    parts << fromStd(session->myNickname().value_or(std::string())) << fromStd(session->getLastJid())
          << fromStd(session->innerFileHttpHost());
    return parts.join(QLatin1Char('\n'));
}

QColor MarkupParser::mentionColor()
{
    return QColor::fromRgbF(1, 0, 0, 1);
}

QFont MarkupParser::getFont()
{
    // The font is built on the first call and kept for the process, at the chat size minus 4
    // points as read at that moment. A later change of size or source does not reach it.
    static const QFont font =
        toolkit::Fonts::fontWithName(QStringLiteral("FZLTHJW--GB1-0"), ChatFontSize::currentFontSize() - 4);
    return font;
}

QString MarkupParser::delQuoteForString(const QString& text)
{
    // Only one quote is removed at each end, and a lone '"' of size 1 stays as it is.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text.mid(1, text.size() - 2);
    }
    return text;
}

MarkupParser::Attributes MarkupParser::getObjectInfoFromString(const QString& text)
{
    QString inner = text;
    if (inner.size() >= 2 && inner.startsWith(QLatin1Char('[')) && inner.endsWith(QLatin1Char(']'))) {
        inner = inner.mid(1, inner.size() - 2);
    }
    Attributes attributes;
    // Each piece splits at its first '=' and the rest is rejoined, so value="a=b" gives value →
    // a=b. A repeated name keeps its last value.
    for (const QString& piece : inner.split(QLatin1Char(' '))) {
        if (!piece.contains(QLatin1Char('='))) {
            continue;
        }
        QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() < 2) {
            continue;
        }
        const QString name = delQuoteForString(parts.takeFirst());
        attributes[name] = delQuoteForString(parts.join(QLatin1Char('=')));
    }
    return attributes;
}

std::optional<QString> MarkupParser::getFileExt(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Fewer than 9 bytes give nothing. Otherwise the checks look at the leading signature bytes of
    // GIF, PNG and JPEG files.
    if (bytes.size() < 9) {
        return std::nullopt;
    }
    if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8' && (data[4] == '7' || data[4] == '9') &&
        data[5] == 'a') {
        return QStringLiteral("GIF");
    }
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (std::equal(std::begin(png), std::end(png), data)) {
        return QStringLiteral("PNG");
    }
    if (data[0] == 0xFF && data[1] == 0xD8) {
        return QStringLiteral("JPEG");
    }
    return std::nullopt;
}

void MarkupParser::attrStringFromMarkupAddtion(const MessageFacts& message, const Callback& callback)
{
    // An empty message yields no callback at all.
    if (message.message.empty()) {
        return;
    }
    auto session = MarkupServices::session();
    const QString nickname = fromStd(session->myNickname().value_or(std::string()));

    // Mentions of the reader become mention objects. Without a nickname
    // there is nobody to mention: a bare "@" stays text.
    QString body = fromStd(message.message);
    if (!nickname.isEmpty()) {
        const QString at = QLatin1Char('@') + nickname;
        // Every "@nickname" in the body becomes an atStrType object, including one inside another
        // object's value. Example: "hi @Ann" with the nickname Ann turns into "hi [obj
        // type="atStrType" value="@Ann"]".
        body.replace(at, QStringLiteral("[obj type=\"atStrType\" value=\"%1\"]").arg(at));
    }

    const QColor plainColor = textColor(message.messageDirection);
    const QFont font = getFont();
    // These hold the state of one parse: colors_ starts with the plain colour and grows with each
    // link, while text_ and links_ start empty. images_ and missingPictures_ are not reset here;
    // this method only adds to images_ or sets the flag.
    colors_ = {plainColor};
    text_ = AttributedString();
    links_.clear();

    qsizetype lastEnd = 0;
    QRegularExpressionMatchIterator it = objectPattern().globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const Attributes attributes = getObjectInfoFromString(match.captured(0));
        auto attribute = [&](const char* name) -> QString {
            auto found = attributes.find(QLatin1String(name));
            return found == attributes.end() ? QString() : found->second;
        };
        const QString type = attribute("type");
        const QString value = attribute("value");
        const bool known = type.startsWith(QLatin1String("image")) || type.startsWith(QLatin1String("url")) ||
                           type.startsWith(QLatin1String("atStrType")) ||
                           type.startsWith(QLatin1String("emoticon"));
        // An object of another type is plain text: it and the text before it
        // go out with the next append, once.
        if (!known) continue;
        if (match.capturedStart(0) > lastEnd) {
            text_.append(body.mid(lastEnd, match.capturedStart(0) - lastEnd), font, plainColor);
        }
        if (type.startsWith(QLatin1String("image"))) {
            appendPicture(message, value);
        } else if (type.startsWith(QLatin1String("url"))) {
            appendLink(value, message.messageDirection);
        } else if (type.startsWith(QLatin1String("atStrType"))) {
            appendMention(nickname);
        } else if (type.startsWith(QLatin1String("emoticon"))) {
            appendEmoticon(message, attributes);
        }
        lastEnd = match.capturedEnd(0);
    }
    // The rest after the last known object, including any unknown objects, goes out as plain text.
    if (lastEnd < body.size()) {
        text_.append(body.mid(lastEnd), font, plainColor);
    }
    // text_ is moved out and reset before the callback, so the member keeps nothing of this
    // message afterwards, while links_ keeps its entries.
    AttributedString text = std::move(text_);
    text_ = AttributedString();
    callback(text, links_);
}

void MarkupParser::appendPicture(const MessageFacts& message, const QString& rawValue)
{
    auto resources = MarkupServices::resources();
    const std::string folder = resources->resourceFolder();
    ImageDescriptor descriptor;
    QImage picture;
    // The literal kImageData value means the picture is looked up in the resource cache under the
    // message id, and nothing is fetched.
    if (rawValue == QLatin1String(kImageData)) {
        picture = resources->getResourceImage(message.messageId);
        descriptor.fileName = descriptor.filePath = descriptor.httpUrl = QLatin1String(kImageData);
        if (!picture.isNull()) {
            descriptor.isGif = false;
        } else {
            missingPictures_ = true;
        }
    } else {
        auto session = MarkupServices::session();
        const QString root = fromStd(session->innerFileHttpHost());
        QString value = rawValue;
        // Only values starting with "http" count as full addresses; any other value is a path
        // below the file root.
        const bool absolute = value.startsWith(QLatin1String("http"));
        // The reader's id and credentials go to the service's file server
        // only, never to a host that the sender chose.
        const bool onFileRoot = absolute ? PictureFetcher::isOnFileRoot(value, root) : !root.isEmpty();
        // Example: the value "file?id=7" with root R and jid J gives the address
        // "R/file?id=7&uid=J", which is also the cache key.
        if (onFileRoot && !value.contains(QLatin1String("&uid="))) {
            value += QStringLiteral("&uid=%1").arg(fromStd(session->getLastJid()));
        }
        const QString address = absolute ? value : root + QLatin1Char('/') + value;
        const std::string key = address.toStdString();

        const std::optional<std::string> data = resources->getResourceData(key);
        bool gif = false;
        // The GIF check needs cached bytes at least 11 long; a picture with no cached bytes counts
        // as not a GIF.
        if (data && data->size() >= 11) {
            const std::optional<QString> kind = getFileExt(*data);
            gif = kind && kind->toUpper() == QLatin1String("GIF");
        }
        picture = resources->getResourceImage(key);
        // When the picture is not cached, a fetch starts, told whether the address is on the file
        // root, and the parse marks pictures as missing.
        if (picture.isNull()) {
            PictureFetcher::fetch(address, onFileRoot);
            missingPictures_ = true;
        }
        // The source path is kept only when it lies inside the resource folder; otherwise fileName
        // and filePath are empty.
        descriptor.fileName = descriptor.filePath = pathInside(resources->getSourcePath(key), folder).value_or(QString());
        if (picture.isNull()) {
            // The second choice is a picture cached under the message id, with its own source
            // path.
            picture = resources->getResourceImage(message.messageId);
            descriptor.fileName = descriptor.filePath =
                pathInside(resources->getSourcePath(message.messageId), folder).value_or(QString());
        }
        if (picture.isNull()) {
            // The last choice is the failed-picture artwork; filePath keeps the value that the
            // earlier lookups left.
            picture = toolkit::ImageBundle::shared().image(QLatin1String(kFailedPicture));
            descriptor.fileName = QLatin1String(kFailedPicture);
        }
        descriptor.httpUrl = address;
        if (!picture.isNull()) {
            // isGif is set only when a picture stands beside it.
            descriptor.isGif = gif;
        }
    }

    // With no picture, the placeholder is 100×150 points. location is the text length before the
    // placeholder is appended, which is the placeholder's own index.
    const QSizeF size = picture.isNull() ? QSizeF(100, 150) : fitted(pointSize(picture));
    descriptor.width = size.width();
    descriptor.height = size.height();
    descriptor.location = text_.length();
    if (!picture.isNull()) {
        descriptor.receiveImage = picture;
    }
    images_.push_back(descriptor);
    text_.appendPlaceholder(size, getFont());
}

void MarkupParser::appendEmoticon(const MessageFacts& message, const Attributes& attributes)
{
    auto found = attributes.find(QStringLiteral("value"));
    QString shortcut = found == attributes.end() ? QString() : found->second;
    // "[smile]" becomes "smile", while a lone "[" or "]" of size 1 is kept.
    if (shortcut.startsWith(QLatin1Char('[')) && shortcut.size() >= 2) {
        shortcut.remove(0, 1);
    }
    if (shortcut.endsWith(QLatin1Char(']')) && shortcut.size() >= 2) {
        shortcut.chop(1);
    }
    std::optional<std::string> packId;
    // The width attribute, when present, is passed on as the pack id.
    if (auto width = attributes.find(QStringLiteral("width")); width != attributes.end()) {
        packId = width->second.toStdString();
    }
    // Whatever the lookup answers must lie in the emoticon store.
    auto emotions = MarkupServices::emotions();
    const std::optional<QString> path = pathInside(
        emotions->getEmotionImagePathForShortCut(shortcut.toStdString(), packId), emotions->emotionResourcePath());
    // EmoticonImages caches the decoded file and sets its scale from an @2x or @3x name, so the
    // point size here follows that scale.
    const QImage image = path ? EmoticonImages::imageAtPath(*path) : QImage();
    if (!image.isNull()) {
        const QSizeF points = pointSize(image);
        ImageDescriptor descriptor;
        // Each side is capped at 100 points on its own, so a larger emoticon is not scaled evenly.
        descriptor.width = std::min(points.width(), 100.0);
        descriptor.height = std::min(points.height(), 100.0);
        descriptor.fileName = *path;
        descriptor.location = text_.length();
        descriptor.emotion = true;
        images_.push_back(descriptor);
        text_.appendPlaceholder(QSizeF(descriptor.width, descriptor.height), getFont());
        return;
    }
    // A fetched image is stored as "<shortcut>.png" in the pack's folder:
    // only plain names may ask for one.
    QString fileShortcut = shortcut;
    // Only the plain-name check drops a leading '/'. The fetch gets the shortcut unchanged, with
    // the message id as the sign key.
    if (fileShortcut.startsWith(QLatin1Char('/'))) {
        fileShortcut.remove(0, 1);
    }
    if (FolderGuard::isPlainName(fileShortcut) &&
        (!packId || FolderGuard::isPlainName(QString::fromStdString(*packId)))) {
        emotions->getEmotionImageFromHttpForPkId(packId, shortcut.toStdString(), message.messageId);
    }
    missingPictures_ = true;
    // colors_.back() is the colour of the last link appended so far, or the plain colour when
    // there is none yet.
    text_.append(QString::fromUtf8(kEmoticonFallback), getFont(), colors_.back());
}

void MarkupParser::appendLink(const QString& value, int32_t direction)
{
    QString shown = value;
    // Every bracket is removed, not just the outer ones: "[a]b]" shows as "ab".
    shown.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const QColor colour = linkColor(direction);
    LinkResult link;
    link.location = text_.length();
    link.length = static_cast<int>(shown.size());
    // The URL is parsed strictly. Empty or invalid text still becomes a coloured link range, only
    // without a URL, and its length is in UTF-16 units as QString counts them.
    const QUrl url(shown, QUrl::StrictMode);
    if (!shown.isEmpty() && url.isValid()) {
        link.url = url;
    }
    text_.append(shown, getFont(), colour);
    // The colour is pushed so that a later emoticon fallback in this message takes it (see
    // appendEmoticon).
    colors_.push_back(colour);
    links_.push_back(link);
}

void MarkupParser::appendMention(const QString& nickname)
{
    // The object's value is not used: the mention shows the reader's nickname in mentionColor, or
    // "@" alone when there is no nickname.
    text_.append(QLatin1Char('@') + nickname, getFont(), mentionColor());
}
