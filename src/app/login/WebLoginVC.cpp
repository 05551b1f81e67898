/*
 * Shows the service's web login page and turns its login cookies into a chat-server sign-in. Every
 * navigation of the page goes through shouldStartLoadWithRequest; once the "_q", "_v" and "_t"
 * cookies of the configured domain all exist, they are cached, sent as the chat password, and the
 * navigation is stopped. loginNotify then either replaces the window's root with the main screens
 * or clears the cookies and reloads the login page. Without a web engine, a notice takes the place
 * of the web view and no page is ever loaded.
 */
#include "app/login/WebLoginVC.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/LoginViewController.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/SharedCookieStorage.h"
#include "app/web/WebEngine.h"
#include "app/web/ZarvoWebPage.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/ProgressHUD.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "store/ZarvoUserCacheManager.h"
#include "toolkit/core/Colors.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QWebEngineView>

WebLoginVC::WebLoginVC(QWidget* parent) : ZarvoViewController(parent) { setObjectName("WebLoginVC"); }

WebLoginVC::~WebLoginVC() {
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    // The page is created with no parent and owned here, so the view lets go of it before it is
    // deleted.
    if (webView_) webView_->setPage(nullptr);
    delete page_;
}

void WebLoginVC::clearLoginCookie() { SharedCookieStorage::shared().deleteAllCookies(); }

void WebLoginVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    bar_ = new QWidget(view());
    bar_->setObjectName("webLoginBar");
    toolkit::setBackgroundColor(bar_, UIColorUtility::velkoBlueColor());
    QPointer<WebLoginVC> self(this);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationLoginState,
        [self](const base::Notification& note) {
            if (self) self->loginNotify(note);
        },
        this);
    if (!WebEngine::available()) {
        notice_ = WebEngine::makeUnavailableNotice(view());
        layoutSubviews();
        return;
    }
    webView_ = new QWebEngineView(view());
    webView_->setObjectName("webLoginView");
    page_ = new ZarvoWebPage;
    // Returning false from the filter stops the navigation, which is how the page is held once the
    // cookies are found.
    page_->setFilter([this](const QUrl& url, QWebEnginePage::NavigationType, bool) {
        return shouldStartLoadWithRequest(url);
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) webViewDidFinishLoad();
    });
    webView_->setPage(page_);
    // The loading indicator is shown until the first load that succeeds; a failed load leaves it
    // visible.
    hud_ = ProgressHUD::showHUDAddedTo(view(), true);
    hud_->setMinSize(QSizeF(120, 120));
    hud_->setMinShowTime(1);
    hud_->setLabelText(QString::fromUtf8("正在加载"));
    layoutSubviews();
}

void WebLoginVC::layoutSubviews() {
    if (!bar_) return;
    bar_->setGeometry(0, 0, width(), 40);
    if (webView_) webView_->setGeometry(0, 20, width(), height());
    if (notice_) notice_->setGeometry(0, 20, width(), height() - 20);
    if (hud_) hud_->raise();
}

void WebLoginVC::loadPage(const std::string& pathAndQuery) {
    if (!page_) return;
    // The URL is the configured site followed by the path and query, for example the site plus
    // "/mobile/login.jsp".
    page_->load(QUrl(QString::fromStdString(AppSettings::webLoginSite() + pathAndQuery)));
}

// Every appearance reloads the login page with onlyLogin=true.
void WebLoginVC::viewWillAppear(bool) { loadPage(std::string(kLoginPage) + "?onlyLogin=true"); }

bool WebLoginVC::shouldStartLoadWithRequest(const QUrl&) {
    std::optional<std::string> q, v, t;
    for (const QNetworkCookie& cookie :
         SharedCookieStorage::shared().cookiesForDomain(QString::fromStdString(AppSettings::cookieDomain()))) {
        const std::string value = cookie.value().toStdString();
        if (cookie.name() == "_q") q = value;
        else if (cookie.name() == "_v") v = value;
        else if (cookie.name() == "_t") t = value;
    }
    // Without all three, or with a "_q" too short to carry a user name, the
    // page goes on.
    if (!q || !v || !t || q->size() < 2) return true;
    // The user name is the "_q" value without its first two characters: "xyalice" gives "alice".
    const std::string userName = q->substr(2);
    const base::Value cookie = {{"q", *q}, {"v", *v}, {"t", *t}};
    ZarvoUserCacheManager::shareInstance().setAppObject(cookie, LoginViewController::kPirunCookieKey);
    ++loginCalls_;
    // The chat password is the JSON object {"cookie": {"q", "v", "t"}}, the same cookie that is
    // cached just above.
    KX_IMManager::sharedInstance()->loginWithUserName(userName, PayloadJson::write(base::Value{{"cookie", cookie}}));
    return false;
}

void WebLoginVC::webViewDidFinishLoad() {
    if (hud_) {
        hud_->hide(false);
        hud_ = nullptr;
    }
    const std::string page = page_->url().toString().toStdString();
    // The rfind at position 0 is a prefix test: the "back" element is hidden only on the login
    // page itself.
    if (page.rfind(AppSettings::webLoginSite() + kLoginPage, 0) == 0)
        page_->runJavaScript("var b = document.getElementsByClassName(\"back\")[0]; if (b) b.style.display=\"none\";");
}

void WebLoginVC::loginNotify(const base::Notification& note) {
    if (note.object.is_boolean() && note.object.get<bool>()) {
        if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current())
            app->window()->setRootViewController(new ZarvoNavController(new ZarvoMainVC));
        return;
    }
    // After a failure the cookies are cleared, so the next navigation cannot retry with the same
    // cookies; the page reloads without the onlyLogin query.
    clearLoginCookie();
    loadPage(kLoginPage);
}
