#include "general/markup/CallPhoneTool.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/platform/PlatformMode.h"
#include "toolkit/platform/SchemeHandlers.h"
#include "toolkit/platform/UrlOpener.h"

#include <QUrl>

#include <atomic>
#include <limits>

namespace {

// Unknown (-1) until asked: then the desktop decides, once.
std::atomic<int>& canDial()
{
    static std::atomic<int> can{-1};
    return can;
}

// The number read from the text's leading digits, as a 64-bit integer.
long long leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('+') || trimmed[end] == QLatin1Char('-'))) {
        ++end;
    }
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128) {
        ++end;
    }
    bool ok = false;
    const long long value = trimmed.left(end).toLongLong(&ok);
    if (ok) {
        return value;
    }
    // More digits than 64 bits hold: the reading saturates.
    return end > 1 && trimmed[0] != QLatin1Char('-') ? std::numeric_limits<long long>::max() : 0;
}

}  // namespace

CallPhoneTool& CallPhoneTool::shareInstance()
{
    static CallPhoneTool tool;
    return tool;
}

void CallPhoneTool::CallPhone(const QString& number)
{
    if (leadingNumber(number) < 1) {
        auto* alert = new toolkit::AlertView(QString(), QStringLiteral("手机号不可用"), nullptr, QStringLiteral("确定"));
        alert->show();
        return;
    }
    if (!toolkit::UrlOpener::openURL(QUrl(QStringLiteral("tel://%1").arg(number), QUrl::TolerantMode))) {
        // The desktop would not take it after all: from now on it cannot dial.
        setCanOpenTelephoneURLs(false);
        (new toolkit::AlertView(QString(), QStringLiteral("当前设备不支持打电话"), nullptr, QStringLiteral("确定")))->show();
    }
}

bool CallPhoneTool::canOpenTelephoneURLs()
{
    int can = canDial().load();
    if (can < 0) {
        // Tests record what is opened: every link can be followed there.
        can = toolkit::PlatformMode::recordOnly() || toolkit::SchemeHandlers::hasHandler(QStringLiteral("tel")) ? 1 : 0;
        canDial().store(can);
    }
    return can == 1;
}

void CallPhoneTool::setCanOpenTelephoneURLs(bool can)
{
    canDial().store(can ? 1 : 0);
}
