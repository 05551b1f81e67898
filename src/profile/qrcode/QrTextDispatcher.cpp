/*
 * Sorts a text read from a code into a kind and opens it. Web pages, the app's own links and the
 * older card forms lead to screens, and anything else leads to a result alert. openScanned passes
 * everything except foreign schemes to JumpURLHandle's QR decoder. openFromPhoto routes by kind
 * itself, onto the root navigation controller.
 */
#include "profile/qrcode/QrTextDispatcher.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ContactDirectory.h"
#include "app/seams/ContactsScreens.h"
#include "app/seams/GroupScreens.h"
#include "app/urls/JumpURLHandle.h"
#include "app/web/ZarvoWebView.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/screens/Window.h"

namespace {

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Returns null when there is no app, no window, or a root that is not a ZarvoNavController;
// callers then do nothing.
ZarvoNavController* applicationNavigation()
{
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    if (!app || !app->window()) return nullptr;
    return qobject_cast<ZarvoNavController*>(app->window()->rootViewController());
}

}  // namespace

QUrl QrTextDispatcher::urlOf(const std::string& text)
{
    const QByteArray escaped = QUrl::toPercentEncoding(QString::fromStdString(text), "!#$&'()*+,/:;=?@[]~");
    const QUrl url = QUrl::fromEncoded(escaped, QUrl::StrictMode);
    // A text with no scheme, such as "hello", gives an invalid URL.
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    return url;
}

// Drops the first eight characters, so "GroupId_123" gives "123". A shorter text gives an empty
// id.
std::string QrTextDispatcher::cardIdOf(const std::string& text) { return text.size() >= 8 ? text.substr(8) : std::string(); }

QrTextDispatcher::Kind QrTextDispatcher::classify(const std::string& text)
{
    const QUrl url = urlOf(text);
    if (url.isValid()) {
        const QString scheme = url.scheme().toLower();
        if (scheme == "http" || scheme == "https") return startsWith(text, "http") ? Kind::WebPage : Kind::OtherScheme;
        if (scheme == JumpURLHandle::kScheme) return Kind::AppLink;
        return Kind::OtherScheme;
    }
    // Reached only when no URL with a scheme formed, and only for texts of at least eight
    // characters, so cardIdOf has an id part to take.
    if (text.size() >= 8) {
        if (startsWith(text, "GroupId")) return Kind::GroupCard;
        if (startsWith(text, "MuserId")) return Kind::UserCard;
    }
    return Kind::PlainText;
}

void QrTextDispatcher::showResultAlert(const std::string& text)
{
    auto* alert = new toolkit::AlertView(QString::fromUtf8("提示"),
                                         QString::fromUtf8("结果：%1").arg(QString::fromStdString(text)), nullptr,
                                         QString::fromUtf8("确定"));
    alert->setObjectName(QStringLiteral("qrResultAlert"));
    alert->show();
}

void QrTextDispatcher::openScanned(const std::string& text)
{
    // Only foreign schemes stop here. Web pages, app links, card forms and plain text all go to
    // the QR decoder.
    if (classify(text) == Kind::OtherScheme) {
        showResultAlert(text);
        return;
    }
    JumpURLHandle::decodeQCodeStr(text);
}

void QrTextDispatcher::openFromPhoto(const std::string& text)
{
    const Kind kind = classify(text);
    if (kind == Kind::OtherScheme || kind == Kind::PlainText) {
        showResultAlert(text);
        return;
    }
    if (kind == Kind::AppLink) {
        // App links reach the handler as the escaped URL, not the raw text.
        JumpURLHandle::parseURL(urlOf(text));
        return;
    }
    ZarvoNavController* navigation = applicationNavigation();
    // Without a root navigation controller, the text is dropped without any alert.
    if (!navigation) return;
    if (kind == Kind::WebPage) {
        auto* browser = new ZarvoWebView;
        // The browser receives the raw text, not the escaped URL.
        browser->setUrl(text);
        navigation->pushViewController(browser, true);
    } else if (kind == Kind::GroupCard) {
        navigation->pushViewController(GroupScreens::shared().makeGroupCardVC(cardIdOf(text)), true);
    } else {
        // The user card gets the id and whatever the contact directory holds for it.
        const std::string id = cardIdOf(text);
        navigation->pushViewController(
            ContactsScreens::shared().makeUserCard(id, ContactDirectory::shared().getUserInfoByUserId(id)), true);
    }
}
