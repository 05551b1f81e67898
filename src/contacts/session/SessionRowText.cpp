#include "contacts/session/SessionRowText.h"

#include "contacts/groups/GroupNickNameHelper.h"

#include "app/registry/ZarvoMessageManager.h"
#include "general/categories/NSDateCategory.h"
#include "im/payloads/PayloadJson.h"

#include <QDateTime>
#include <QRegularExpression>

using base::Value;

namespace {

bool showsBody(int64_t msgType) { return msgType == 1 || msgType == 10; }

QString withoutLineBreaks(QString text) {
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

const QColor& linkBlue() {
    static const QColor blue(0x00, 0x7A, 0xFF);
    return blue;
}

}  // namespace

std::optional<std::string> SessionRowText::registeredSummary(int32_t msgType) {
    return ZarvoMessageManager::shareInstance().getMsgShowTextForMessageType(msgType);
}

std::string SessionRowText::memberDisplayName(const std::string& nick) { return GroupNickNameHelper::displayName(nick); }

std::optional<std::string> SessionRowText::previewText(int32_t chatType, const Value& row) {
    return previewText(chatType, row, &registeredSummary, &memberDisplayName);
}

std::optional<std::string> SessionRowText::previewText(int32_t chatType, const Value& row, const Summary& summary,
                                                       const DisplayName& displayName) {
    const std::string content = PayloadJson::text(row, "Content");
    const int64_t type = PayloadJson::integer(row, "MsgType");
    const bool received = PayloadJson::integer(row, "MsgDirection") == 1;
    auto summaryOr = [&](const char* fallback) -> std::string {
        auto text = summary ? summary(static_cast<int32_t>(type)) : std::nullopt;
        return text ? *text : std::string(fallback);
    };
    switch (chatType) {
    case 1:
        if (showsBody(type)) return content;
        if (content.empty()) return std::nullopt;
        return summaryOr(kSomeMessage);
    case 2: {
        std::string nick = PayloadJson::text(row, "NickName");
        if (!nick.empty() && displayName) nick = displayName(nick);
        if (showsBody(type)) return received ? nick + ":" + content : content;
        if (content.empty()) return std::nullopt;
        const std::string text = summaryOr(kGroupSomeMessage);
        return received ? nick + ":" + text : text;
    }
    case 3:
        if (showsBody(type)) return content;
        if (type == kNoticeMessageType || type == kOrderMessageType) {
            const std::string title = PayloadJson::text(PayloadJson::parseObject(content), "title");
            return title.empty() ? std::string(kSomeMessage) : title;
        }
        if (content.empty()) return std::nullopt;
        return summaryOr(kSomeMessage);
    case 4: {
        std::optional<std::string> text;
        if (showsBody(type)) text = content;
        else if (!content.empty()) text = summaryOr(kSomeMessage);
        if (!text) return std::nullopt;
        return PayloadJson::text(row, "Name") + ":" + *text;
    }
    default:
        return std::nullopt;
    }
}

TextRuns SessionRowText::decodeMsg(const std::string& body, bool keepRest) {
    static const QRegularExpression markup(
        QStringLiteral("\\[obj type=\"(.*?)\" value=\"(.*?)\"( width=(.*?) height=(.*?))?\\]"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromStdString(body);
    TextRuns runs;
    qsizetype at = 0;
    bool matched = false;
    for (auto it = markup.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        matched = true;
        if (match.capturedStart() > at) runs.push_back({text.mid(at, match.capturedStart() - at), QColor()});
        const QString type = match.captured(1);
        if (type == QLatin1String("image")) runs.push_back({QStringLiteral("[图片]"), QColor()});
        else if (type == QLatin1String("emoticon")) runs.push_back({QStringLiteral("[表情]"), QColor()});
        else if (type == QLatin1String("url")) runs.push_back({match.captured(2), linkBlue()});
        at = match.capturedEnd();
    }
    if (!matched) return text.isEmpty() ? TextRuns{} : TextRuns{{text, QColor()}};
    const QString rest = keepRest ? text.mid(at) : withoutLineBreaks(text.mid(at));
    if (!rest.isEmpty()) runs.push_back({rest, QColor()});
    return runs;
}

QString SessionRowText::timeText(int64_t seconds) {
    if (seconds <= 0) return {};
    const QString full = QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("MM-dd HH:mm"));
    return NSDateCategory::isToday(static_cast<double>(seconds)) ? full.mid(6) : full.left(5);
}

QString SessionRowText::dayPartTimeText(int64_t seconds) {
    if (seconds <= 0) return {};
    const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds);
    if (!NSDateCategory::isToday(static_cast<double>(seconds))) return date.toString(QStringLiteral("MM-dd HH:mm"));
    return QStringLiteral("%1 %2").arg(date.time().hour() <= 11 ? QStringLiteral("上午") : QStringLiteral("下午"),
                                       date.toString(QStringLiteral("HH:mm")));
}
