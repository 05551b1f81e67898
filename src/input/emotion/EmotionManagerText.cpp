// The text conversions around sending and copying: links of a typed text
// wrapped into link objects, and mark-up bodies turned back into plain text.
#include "input/emotion/EmotionManager.h"

#include "input/text/LinkDetector.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <set>
#include <utility>

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

std::string EmotionManager::decodeHtmlUrlForText(const std::string& text)
{
    const auto found = LinkDetector::links(text);
    std::vector<std::string> links(found.begin(), found.end());
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    std::stable_sort(links.begin(), links.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });

    std::string out = text;
    std::vector<std::pair<std::string, std::string>> placeholders;
    for (size_t i = 0; i < links.size(); ++i) {
        const std::string placeholder = "&" + std::to_string(i) + ";";
        replaceAll(out, links[i], placeholder);
        placeholders.emplace_back(placeholder, "[obj type=\"url\" value=\"" + links[i] + "\"]");
    }
    for (const auto& [placeholder, object] : placeholders) replaceAll(out, placeholder, object);
    return out;
}

std::string EmotionManager::decodeToTextByMessage(const std::string& body)
{
    static const QRegularExpression object(QStringLiteral("\\[obj type=\"(.*?)\" value=\"(.*?)\"(.*?)\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression width(QStringLiteral("width=(\\S+)"));

    std::string out = body;
    auto it = object.globalMatch(QString::fromStdString(body));
    while (it.hasNext()) {
        const auto match = it.next();
        const std::string whole = match.captured(0).toStdString();
        const QString type = match.captured(1);
        const QString value = match.captured(2);
        if (type == QLatin1String("image")) {
            replaceAll(out, whole, "[图片]");
        } else if (type == QLatin1String("emoticon")) {
            const std::string shortcut = value.size() >= 2 ? value.mid(1, value.size() - 2).toStdString() : std::string();
            auto tip = getEmotionNameForKey(shortcut);
            if (!tip) {
                // The set tables know only this run's parses: ask the records,
                // the object's pack first.
                const auto pack = width.match(match.captured(3));
                if (pack.hasMatch()) tip = getEmotionTipNameForShortCut(shortcut, pack.captured(1).toStdString());
                for (const auto& id : getEmotionPackageIdList()) {
                    if (tip) break;
                    tip = getEmotionTipNameForShortCut(shortcut, id);
                }
            }
            replaceAll(out, whole, tip ? "[" + *tip + "]" : std::string(kEmoticonPlaceholder));
        } else if (type == QLatin1String("url")) {
            replaceAll(out, whole, value.toStdString());
        }
    }
    return out;
}
