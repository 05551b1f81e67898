/*
 * This is the in-app browser screen. viewDidLoad builds the web view and a page with no parent,
 * gives the page a URL filter and load-timer handlers, and starts the first load. Page signals
 * drive the timeout notice and webViewDidFinishLoad. The filter catches the service's scheme URLs.
 * The share sheet is kept in activityViewController_ until its completion runs, which also limits
 * the allowed orientations while it is open. performActivity is the callback from the
 * send-to-friend activity, and it opens a contact picker with a link message.
 */
#include "app/web/ZarvoWebView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/seams/ContactsScreens.h"
#include "app/web/CallbackUrl.h"
#include "app/web/UIActivityViewController.h"
#include "app/web/WebEngine.h"
#include "app/web/ZarvoWebPage.h"

#include "general/categories/NSStringUtility.h"
#include "im/model/Message.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/ProductCardPayload.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/platform/LocalizedStrings.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/Logger.h"
#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace {

// How long a page may take to come before the browser gives up on it.
constexpr double kRequestTimeout = 10;
// A single key names the pending timer, so cancelling before scheduling leaves at most one timer
// per view.
constexpr const char* kTimeoutKey = "requestTimeout";

// Builds a flat text button, with an icon only when one is given and loads. The text comes from a
// localised key, and the text colour follows the app's selection colour.
QToolButton* barButton(QWidget* parent, const char* name, const char* titleKey, const char* image) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString::fromStdString(LocalizedStrings::text(titleKey)));
    if (image) {
        const QImage icon = UIImageBrom::imageWithName(image);
        if (!icon.isNull()) button->setIcon(QPixmap::fromImage(icon));
    }
    button->setToolButtonStyle(image ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // The button starts 10 points left of the bar's edge; its picture does not.
    if (image) button->setStyleSheet("QToolButton { padding-left: 10px; border: none; }");
    button->setFont(toolkit::Fonts::systemFont(16));
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, UIColorUtility::zarvoIconSelectColor());
    button->setPalette(p);
    return button;
}

}  // namespace

// With no URL given, the browser opens the default page from the settings.
ZarvoWebView::ZarvoWebView(QWidget* parent) : ZarvoViewController(parent), url_(AppSettings::browserDefaultPage()) {
    setObjectName("ZarvoWebView");
}

ZarvoWebView::~ZarvoWebView() {
    // The page belongs to the shared profile's engine: let it go first.
    if (webView_) webView_->setPage(nullptr);
    // The page was made without a parent, so it is deleted here explicitly.
    delete page_;
}

void ZarvoWebView::setUrl(const std::optional<std::string>& url) {
    // An empty optional resets to the default page.
    url_ = url ? *url : AppSettings::browserDefaultPage();
}

QString ZarvoWebView::defaultUserAgent() { return WebEngine::defaultUserAgent(); }

void ZarvoWebView::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    // The back button is built before the availability check, so the notice screen still has a way
    // back.
    buildLeftItem("barbuttonicon_back.png", false);
    if (!WebEngine::available()) {
        notice_ = WebEngine::makeUnavailableNotice(view());
        layoutSubviews();
        return;
    }
    // Screens opened with fromRegPackage get no share button.
    if (!fromRegPackage_) {
        auto* more = new toolkit::BarButtonItem(UIImageBrom::imageWithName("barbuttonicon_more@2x.png"),
                                                [this] { onMoreClick(); });
        more->setObjectName("moreButton");
        navigationItem()->setRightBarButtonItem(more);
    }
    webView_ = new QWebEngineView(view());
    webView_->setObjectName("webView");
    page_ = new ZarvoWebPage;
    webView_->setPage(page_);
    // The user agent is process-wide, so the last browser to load sets it for every view.
    // fromMsgList takes priority over fromOrderManager.
    WebEngine::setUserAgentSuffix(fromMsgList_        ? " piruniphone-msglist"
                                  : fromOrderManager_ ? " piruniphone-tts"
                                                      : " velkochat-ios-client");
    // Only the URL is judged; the navigation type and frame are ignored.
    page_->setFilter([this](const QUrl& url, QWebEnginePage::NavigationType, bool isMainFrame) {
        return shouldStartLoadWithRequest(url);
    });
    // Each new load hides any earlier timeout notice and restarts the timer.
    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
        if (timeoutNotice_) timeoutNotice_->hide();
        toolkit::DelayedCalls::cancel(this, kTimeoutKey);
        toolkit::DelayedCalls::after(this, kRequestTimeout, [this] { loadTimedOut(); }, kTimeoutKey);
    });
    // A failed or refused load reports nothing (the engine shows its own
    // page for an address it cannot reach).
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The timer stops on every finish, successful or not, but the title and back items update
        // only on success.
        toolkit::DelayedCalls::cancel(this, kTimeoutKey);
        if (ok) webViewDidFinishLoad();
    });

    requestUrl_ = QUrl(QString::fromStdString(url_), QUrl::StrictMode);
    // A URL that fails strict parsing is percent-escaped and tried again. If it is still invalid,
    // nothing loads, and because loadStarted never fires, no timer starts either.
    if (!requestUrl_.isValid()) requestUrl_ = QUrl::fromEncoded(NSStringUtility::percentEscapedURL(url_));
    if (requestUrl_.isValid()) page_->load(requestUrl_);
    layoutSubviews();
}

void ZarvoWebView::buildLeftItem(const char* backImage, bool withClose) {
    auto* holder = new QWidget;
    holder->setObjectName("leftItemView");
    // The back button's frame runs from -10 to 50 within a holder 50 wide. The close button takes
    // the 40 points from 50 to 90.
    holder->setFixedSize(withClose ? 90 : 50, 44);
    QToolButton* back = barButton(holder, "backItemButton", "common_back", backImage);
    toolkit::setFrame(back, -10, 0, 60, 44);
    connect(back, &QToolButton::clicked, this, [this] { leftItemHandle(); });
    if (withClose) {
        QToolButton* close = barButton(holder, "closeItemButton", "common_close", nullptr);
        toolkit::setFrame(close, 50, 0, 40, 44);
        connect(close, &QToolButton::clicked, this, [this] { quitItemHandle(); });
    }
    navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem(holder));
}

void ZarvoWebView::loadTimedOut() {
    // Stopping the page also ends the spinner. The notice is created once and then reused on later
    // timeouts.
    page_->triggerAction(QWebEnginePage::Stop);
    if (!timeoutNotice_)
        timeoutNotice_ = WebEngine::makeNotice(QString::fromStdString(LocalizedStrings::text("web_page_timeout")),
                                               QStringLiteral("webPageTimeout"), view());
    timeoutNotice_->show();
    // The notice is raised above the web view, which fills the same rectangle.
    timeoutNotice_->raise();
    layoutSubviews();
}

void ZarvoWebView::layoutSubviews() {
    // Every layer fills the whole view.
    if (webView_) webView_->setGeometry(0, 0, width(), height());
    if (notice_) notice_->setGeometry(0, 0, width(), height());
    if (timeoutNotice_) timeoutNotice_->setGeometry(0, 0, width(), height());
}

void ZarvoWebView::viewWillAppear(bool animated) {
    // The bar is hidden only while this screen is showing, and viewWillDisappear shows it again.
    if (navBarHidden_ && navigationController()) navigationController()->setNavigationBarHidden(true, animated);
}

void ZarvoWebView::viewWillDisappear(bool animated) {
    if (navBarHidden_ && navigationController()) navigationController()->setNavigationBarHidden(false, animated);
}

void ZarvoWebView::webViewDidFinishLoad() {
    if (navBarHidden_) {
        // If something showed the bar again after a load, it is hidden again, and the title and
        // back items are left alone.
        if (navigationController() && !navigationController()->isNavigationBarHidden())
            navigationController()->setNavigationBarHidden(true, true);
        return;
    }
    setTitle(page_->title());
    // The close button appears once the page has history to go back through.
    buildLeftItem("barbuttonicon_back@3x.png", webView_->history()->canGoBack());
}

bool ZarvoWebView::shouldStartLoadWithRequest(const QUrl& url) {
    const CallbackUrl callback(url);
    // Of the piruniphone URLs, only the close path is caught. Any other one is allowed through,
    // and the scheme handler then refuses it.
    if (callback.hasScheme("piruniphone")) {
        if (callback.restLowerCased() == "//vacation/web/close") {
            quitItemHandle();
            return false;
        }
        return true;
    }
    if (callback.hasScheme("velkotalk")) {
        const std::string rest = callback.restLowerCased();
        // A prefix test, so "//redpackge?content=x" matches.
        if (rest.rfind("//redpackge", 0) == 0) {
            // The host checked is the current main document's, not the callback's.
            const std::string host = page_->url().host().toStdString();
            if (!AppSettings::isRedPacketHost(host)) {
                BLOG(Info, "ignored a red-packet hand-over from a page of " << host);
                return false;
            }
            const auto query = NSStringUtility::dictionaryFromQueryComponents(callback.query());
            auto content = query.find("content");
            base::NotificationCenter::defaultCenter().post(
                kWillSendRedPackNotification, content == query.end() ? base::Value() : base::Value(content->second));
            if (navigationController()) navigationController()->popViewControllerAnimated(true);
        } else if (rest.rfind("//closeredpackage", 0) == 0) {
            quitItemHandle();
        }
        // Every velkotalk URL is refused, whether it was handled or not. velkochat and web URLs
        // fall through and are allowed.
        return false;
    }
    return true;
}

void ZarvoWebView::leftItemHandle() {
    // Back walks the page history first and leaves the screen only when there is nothing left to
    // go back to.
    if (webView_ && webView_->history()->canGoBack()) {
        webView_->history()->back();
    } else if (navigationController()) {
        navigationController()->popViewControllerAnimated(true);
    }
}

void ZarvoWebView::quitItemHandle() {
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

void ZarvoWebView::onMoreClick() {
    QUrl pageUrl = page_ ? page_->url() : QUrl();
    // Without a page, or while its URL is empty, the default page is shared instead.
    if (!pageUrl.isValid() || pageUrl.isEmpty()) pageUrl = QUrl(QString::fromStdString(AppSettings::browserDefaultPage()));
    std::vector<std::unique_ptr<UIActivity>> activities;
    activities.push_back(std::make_unique<VActivityToFriend>(this));
    activities.push_back(std::make_unique<VActivityRefresh>(webView_));
    activities.push_back(std::make_unique<VActivitySafari>(pageUrl));
    // The sheet's parent is this view. Its completion drops the reference and deletes the sheet,
    // and is skipped if the view is already gone.
    auto* sheet = new UIActivityViewController(std::move(activities), this);
    QPointer<ZarvoWebView> self(this);
    sheet->setCompletionHandler([self, sheet](const QString&, bool) {
        if (!self) return;
        self->activityViewController_ = nullptr;
        sheet->deleteLater();
    });
    activityViewController_ = sheet;
    sheet->present();
}

int ZarvoWebView::supportedInterfaceOrientations() const {
    // While the sheet is open, only the two portrait orientations are allowed.
    return activityViewController_ ? (1 << kPortrait) | (1 << kPortraitUpsideDown) : kMaskAll;
}

void ZarvoWebView::performActivity() {
    if (!page_) return;
    // The page's address as a link message (type 1) for the chosen chat.
    auto message = std::make_shared<Message>();
    message->messageType = kMessageTypeText;
    message->message = ProductCardPayload::linkMarkup(page_->url().toString(QUrl::FullyEncoded).toStdString());
    // Each call replaces the previous picker, which the unique pointer then releases.
    picker_ = ContactsScreens::shared().makeContactSelection();
    picker_->setMessage(message);
    picker_->setDelegate(this);
    presentViewController(new ZarvoNavController(picker_->screen()), true);
}
