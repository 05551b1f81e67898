#pragma once
#include <QByteArray>
#include <QFont>
#include <QSizeF>

#include <map>
#include <optional>
#include <string>

// Text helpers shared by the screens: query texts of URLs, the MD5 text of
// page signatures, and text measuring for row heights. Texts are UTF-8.
class NSStringUtility {
public:
    using Dictionary = std::map<std::string, std::string>;

    // Accepted for the callers' sake; no mode changes a measured size.
    enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncatingHead, TruncatingTail, TruncatingMiddle };

    NSStringUtility() = delete;

    // "a=b&c=d" → {a: b, c: d}. A part without "=" is dropped; a part with
    // more than one keeps the first two pieces; keys and values are decoded,
    // a part that does not decode is dropped; the first value of a key wins.
    static Dictionary dictionaryFromQueryComponents(const std::string& text);
    // As above, except: a part without "=" is a key with the empty value (the
    // empty part too), and a part with more than one "=" is dropped.
    static Dictionary dictionaryFromParamComponents(const std::string& text);
    // The text percent-escaped for a URL (UTF-8): every character a URL may
    // not hold is escaped; the URL's reserved characters and the escapes the
    // text already has are kept. Read it with QUrl::fromEncoded.
    static QByteArray percentEscapedURL(const std::string& text);
    // "+" becomes a space, then %XX escapes are decoded; nullopt for a broken
    // escape or decoded bytes that are not UTF-8.
    static std::optional<std::string> stringByDecodingURLFormat(const std::string& text);

    // 32 upper-case hexadecimal digits of the MD5 of the text's UTF-8 bytes
    // (of no bytes when the text is not valid UTF-8).
    static std::string getMD5(const std::string& text);
    // The resource cache's file name of a text and salt (the cache's own
    // derivation, KX_DataController::hashString); none when either is empty.
    static std::optional<std::string> hashString(const std::string& text, const std::string& salt);
    // True when the text exists and is not empty.
    static bool isStringSafe(const std::optional<std::string>& text);

    // The text on one line in the font, each side raised to a whole point.
    static QSizeF sizeWithFontCompatible(const std::string& text, const QFont& font);
    // The first line limited to `width`: the measured width, or `width` when
    // the text is wider; the height raised to a whole point.
    static QSizeF sizeWithFontCompatible(const std::string& text, const QFont& font, double forWidth,
                                         LineBreakMode lineBreakMode);
    // The text wrapped at `constrainedToSize`'s width, as many whole lines as
    // fit its height; each side raised to a whole point.
    static QSizeF sizeWithFontCompatible(const std::string& text, const QFont& font, QSizeF constrainedToSize,
                                         LineBreakMode lineBreakMode);
};
