/*
 * Extracts links with one case-insensitive pattern of three alternatives, then trims trailing
 * punctuation from each match unless it closes a bracket opened inside the link.
 */
#include "input/text/LinkDetector.h"

#include <QRegularExpression>
#include <QString>

std::vector<std::string> LinkDetector::links(const std::string& text)
{
    // Characters an address may hold; anything else (blanks, quotes, angle
    // brackets, CJK text) ends it.
    static const QString chars = QStringLiteral("[A-Za-z0-9\\-._~:/?#\\[\\]@!$&()*+,;=%]");
    static const QString tlds = QStringLiteral(
        "com|cn|net|org|edu|gov|mil|int|io|info|biz|me|cc|tv|co|uk|de|jp|hk|tw|mo|us|ru|fr|it|es|nl|kr|sg|au|ca|"
        "app|dev|top|xyz|mobi|name|pro|site|online|tech|vip|shop|club|ai");
    // The lookbehinds stop www and bare-host matches from starting inside a word, after '@' or
    // inside a path; a bare host must end at a listed top-level domain that is not followed by a
    // letter, digit or hyphen.
    static const QRegularExpression pattern(
        QStringLiteral("(?:(?:https?|ftp)://%1+"
                       "|(?<![A-Za-z0-9@.\\-])www\\.%1+"
                       "|(?<![A-Za-z0-9@.\\-/])(?:[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?\\.)+(?:%2)"
                       "(?![A-Za-z0-9\\-])(?::[0-9]+)?(?:/%1*)?)")
            .arg(chars, tlds),
        QRegularExpression::CaseInsensitiveOption);

    std::vector<std::string> out;
    const QString subject = QString::fromStdString(text);
    auto it = pattern.globalMatch(subject);
    while (it.hasNext()) {
        QString link = it.next().captured(0);
        // A closing bracket stays when the link opened one.
        while (!link.isEmpty()) {
            const QChar last = link.back();
            // In "example.com/a_(b))." the period and one ')' are removed, then the bracket counts
            // match and the last ')' stays.
            if (last == ')' && link.count('(') >= link.count(')')) break;
            if (last == ']' && link.count('[') >= link.count(']')) break;
            if (!QStringLiteral(".,;:!?')]").contains(last)) break;
            link.chop(1);
        }
        if (link.contains("://") && link.endsWith("://")) continue;
        if (!link.isEmpty()) out.push_back(link.toStdString());
    }
    return out;
}
