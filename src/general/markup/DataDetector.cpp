#include "general/markup/DataDetector.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Punctuation that closes a sentence rather than an address.
bool isTrailingPunctuation(QChar c)
{
    static const QString marks = QStringLiteral(".,;:!?'\")]}>，。；：！？、）】》”’");
    return marks.contains(c);
}

const QRegularExpression& linkPattern()
{
    // What may follow an address: anything up to white space, a CJK
    // character or full-width punctuation, angle brackets or quotes.
    static const QString tail = QStringLiteral(R"re([^\s\x{3000}-\x{9FFF}\x{FF00}-\x{FFEF}<>"])re");
    static const QRegularExpression pattern(
        // 1: an address with its scheme
        QStringLiteral(R"re((?<![A-Za-z0-9_@.])((?:https?|ftp)://%1+))re").arg(tail) +
        // 2: a mail address
        QStringLiteral(R"re(|(?<![A-Za-z0-9_.+-])([A-Za-z0-9_.+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}))re") +
        // 3: "www." or a domain with a well-known ending, a port, a path
        QStringLiteral(R"re(|(?<![A-Za-z0-9_@./-])((?:www\.[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+)re"
                       R"re(|(?:[A-Za-z0-9-]+\.)+(?:com|cn|net|org|edu|gov|io|info|biz|me|cc|tv|co|hk|tw|jp|uk|de)))re"
                       R"re((?::\d{1,5})?(?:/%1*)?)(?![A-Za-z0-9_-]))re")
            .arg(tail));
    return pattern;
}

const QRegularExpression& phonePattern()
{
    // 7 to 15 digits, optionally with a leading "+", grouped by spaces,
    // dashes or brackets; not part of a longer run of digits.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\d+])(\+?\(?\d(?:[\d\- ()]{5,18})\d)(?!\d))"));
    return pattern;
}

int digitCount(const QString& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

}  // namespace

std::vector<LinkResult> DataDetector::matchesInString(const QString& text) const
{
    std::vector<LinkResult> found;
    if (types_ & TextCheckingType::kLink) {
        auto it = linkPattern().globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            int start = static_cast<int>(match.capturedStart(0));
            QString shown = match.captured(0);
            while (!shown.isEmpty() && isTrailingPunctuation(shown.back())) {
                // A closing bracket stays when the address opened one.
                const QChar last = shown.back();
                if (last == QLatin1Char(')') && shown.count(QLatin1Char('(')) >= shown.count(QLatin1Char(')'))) break;
                if (last == QLatin1Char(']') && shown.count(QLatin1Char('[')) >= shown.count(QLatin1Char(']'))) break;
                shown.chop(1);
            }
            if (shown.isEmpty()) {
                continue;
            }
            QString address = shown;
            if (!match.captured(2).isEmpty()) {
                address = QStringLiteral("mailto:") + shown;
            } else if (match.captured(1).isEmpty()) {
                address = QStringLiteral("http://") + shown;
            }
            LinkResult link;
            link.resultType = TextCheckingType::kLink;
            link.location = start;
            link.length = static_cast<int>(shown.size());
            const QUrl url(address, QUrl::TolerantMode);
            if (url.isValid()) {
                link.url = url;
            }
            found.push_back(link);
        }
    }
    if (types_ & TextCheckingType::kPhoneNumber) {
        auto it = phonePattern().globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            QString number = match.captured(1);
            int start = static_cast<int>(match.capturedStart(1));
            // A closing bracket without its opening one belongs to the text.
            while (number.endsWith(QLatin1Char(')')) && number.count(QLatin1Char('(')) < number.count(QLatin1Char(')'))) {
                number.chop(1);
            }
            const int digits = digitCount(number);
            if (digits < 7 || digits > 15) {
                continue;
            }
            LinkResult phone;
            phone.location = start;
            phone.length = static_cast<int>(number.size());
            const bool overlapsLink = std::any_of(found.begin(), found.end(), [&](const LinkResult& l) {
                return l.resultType == TextCheckingType::kLink && l.intersects(phone.location, phone.length);
            });
            if (overlapsLink) {
                continue;  // digits inside an address
            }
            phone.resultType = TextCheckingType::kPhoneNumber;
            phone.phoneNumber = number;
            phone.url = QUrl(QStringLiteral("tel:") + QString(number).remove(QRegularExpression(QStringLiteral("[ ()-]"))));
            found.push_back(phone);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const LinkResult& a, const LinkResult& b) { return a.location < b.location; });
    return found;
}
