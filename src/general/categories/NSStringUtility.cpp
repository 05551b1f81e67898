/*
 * Decodes URL query texts into maps, hashes texts and measures text sizes. Both query parsers
 * split on "&" and "=", decode each piece with stringByDecodingURLFormat, and keep the first value
 * for each key. Measuring goes through the toolkit's TextSize. Only the single-line size on the
 * GUI thread uses the shared cache; every other call lays the text out afresh.
 */
#include "general/categories/NSStringUtility.h"

#include <QUrl>

#include "base/Digest.h"
#include "im/KX_DataController.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/drawing/TextSize.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    // The result always has at least one piece: "" gives [""] and "a&&b" gives ["a", "", "b"].
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The decoder is stateless, so nothing carries over between calls; the decoded text is thrown away
// and only the error flag counts.
bool isUtf8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// Adds key → value unless the key is there already.
void addFirst(NSStringUtility::Dictionary& dictionary, const std::optional<std::string>& key,
              const std::optional<std::string>& value)
{
    // A key or value that failed to decode drops the whole pair; emplace leaves an existing key
    // alone, so the first value wins.
    if (key && value) {
        dictionary.emplace(*key, *value);
    }
}

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr int kAllLines = std::numeric_limits<int>::max();

}  // namespace

std::optional<std::string> NSStringUtility::stringByDecodingURLFormat(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // "+" is replaced before escapes are read, so "%2B" still decodes to a literal "+".
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            // An escape needs two more characters: "%4" at the end, or "%" alone, rejects the
            // whole text.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // For example, "%2B" gives 2 × 16 + 11 = 43, the byte of "+".
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    if (!isUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

NSStringUtility::Dictionary NSStringUtility::dictionaryFromQueryComponents(const std::string& text)
{
    Dictionary dictionary;
    for (const std::string& part : split(text, '&')) {
        std::vector<std::string> pieces = split(part, '=');
        // "a" gives one piece and is skipped; "a=b=c" gives three pieces, and only the first two
        // are used.
        if (pieces.size() < 2) {
            continue;
        }
        addFirst(dictionary, stringByDecodingURLFormat(pieces[0]), stringByDecodingURLFormat(pieces[1]));
    }
    return dictionary;
}

NSStringUtility::Dictionary NSStringUtility::dictionaryFromParamComponents(const std::string& text)
{
    Dictionary dictionary;
    for (const std::string& part : split(text, '&')) {
        std::vector<std::string> pieces = split(part, '=');
        if (pieces.size() > 2) {
            continue;
        }
        // split always returns a first piece, so pieces[0] is safe; "flag" becomes flag → "".
        addFirst(dictionary, stringByDecodingURLFormat(pieces[0]),
                 pieces.size() == 2 ? stringByDecodingURLFormat(pieces[1]) : std::string());
    }
    return dictionary;
}

std::string NSStringUtility::getMD5(const std::string& text)
{
    // Invalid UTF-8 hashes the empty text, so every such input gives the same digest.
    return base::Digest::md5Hex(isUtf8(text) ? text : std::string(), true);
}

std::optional<std::string> NSStringUtility::hashString(const std::string& text, const std::string& salt)
{
    return KX_DataController::hashString(text, salt);
}

bool NSStringUtility::isStringSafe(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// The toolkit's text layout measures; the one-line size of the GUI thread
// comes from its cache (rows ask again and again for the same texts).
QSizeF NSStringUtility::sizeWithFontCompatible(const std::string& text, const QFont& font)
{
    if (toolkit::isGuiThread()) {
        return toolkit::TextSize::shared().sizeFor(toQString(text), font, 0);
    }
    return toolkit::TextSize::measure(toQString(text), font, 0);
}

QSizeF NSStringUtility::sizeWithFontCompatible(const std::string& text, const QFont& font, double forWidth,
                                               LineBreakMode)
{
    // The text is laid out with no width and one line, so the width is that of its first line.
    QSizeF size = toolkit::TextSize::measureLines(toQString(text), font, 0, kUnbounded, 1);
    // A measured 120.4 against a limit of 100 gives 100; a measured 80 stays 80.
    double width = size.width() - forWidth >= 1e-7 ? forWidth : size.width();
    return QSizeF(width, std::ceil(size.height()));
}

QSizeF NSStringUtility::sizeWithFontCompatible(const std::string& text, const QFont& font,
                                               QSizeF constrainedToSize, LineBreakMode)
{
    QSizeF size = toolkit::TextSize::measureLines(toQString(text), font, constrainedToSize.width(),
                                                  constrainedToSize.height(), kAllLines);
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

QByteArray NSStringUtility::percentEscapedURL(const std::string& text) {
    // The second argument lists the characters left unescaped, and "%" among them keeps escapes
    // that are already present.
    return QUrl::toPercentEncoding(QString::fromStdString(text), "!#$&'()*+,/:;=?@[]~%");
}
