// The text conversions around sending and copying: links of a typed text
// wrapped into link objects, and mark-up bodies turned back into plain text.
#include "input/emotion/EmotionManager.h"

#include "input/text/LinkDetector.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <iterator>
#include <map>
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

    // Every occurrence of each link, longest links first; an occurrence that
    // overlaps one taken already stays text (a shorter link inside a longer
    // one is not wrapped again). Working on ranges of the typed text, not on
    // stand-in marks, leaves whatever the user typed as it is.
    std::map<size_t, std::pair<size_t, size_t>> taken;  // start -> (end, link index)
    auto overlaps = [&taken](size_t start, size_t end) {
        auto next = taken.lower_bound(start);
        if (next != taken.end() && next->first < end) return true;
        if (next != taken.begin() && std::prev(next)->second.first > start) return true;
        return false;
    };
    for (size_t i = 0; i < links.size(); ++i) {
        const std::string& link = links[i];
        if (link.empty()) continue;
        for (size_t at = text.find(link); at != std::string::npos; at = text.find(link, at + 1)) {
            if (!overlaps(at, at + link.size())) taken[at] = {at + link.size(), i};
        }
    }
    std::string out;
    size_t from = 0;
    for (const auto& [start, range] : taken) {
        out.append(text, from, start - from);
        out += "[obj type=\"url\" value=\"" + links[range.second] + "\"]";
        from = range.first;
    }
    out.append(text, from, std::string::npos);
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
