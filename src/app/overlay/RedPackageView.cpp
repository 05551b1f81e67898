/*
 * Runs the red-packet overlay. showRedPackagerViewByUrl builds a translucent window, a transparent
 * ZarvoViewController root and one RedPackageView inset 20 points, and keeps all three in
 * function-local slots. Every navigation of the page passes shouldStartLoadWithRequest, which
 * turns the two callback schemes into a hand-over, a contact pick or a close, and swallows them. A
 * pick presents the contact picker over the overlay's root; its delegate calls reach relay, which
 * runs relay_red_env in the page and closes the overlay once the page answers. close empties the
 * window slot, which lets a later show open again.
 */
#include "app/overlay/RedPackageView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/navigation/ZarvoViewController.h"
#include "app/platform/AppSettings.h"
#include "app/seams/ContactsScreens.h"
#include "app/web/CallbackUrl.h"
#include "app/web/JavaScriptLiteral.h"
#include "app/web/WebEngine.h"
#include "app/web/ZarvoWebPage.h"
#include "app/web/ZarvoWebView.h"

#include "general/categories/NSStringUtility.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/Window.h"

#include "base/Digest.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QLabel>
#include <QShortcut>
#include <QWebEngineView>

namespace {

// A non-empty slot means an overlay is open; close releases it.
std::unique_ptr<toolkit::Window>& overlayWindowSlot() {
    static std::unique_ptr<toolkit::Window> w;
    return w;
}

// Held as a QPointer, so a root deleted along with its window reads as null.
QPointer<ZarvoViewController>& controller() {
    static QPointer<ZarvoViewController> c;
    return c;
}

QPointer<RedPackageView>& overlay() {
    static QPointer<RedPackageView> v;
    return v;
}

}  // namespace

void RedPackageView::showRedPackagerViewByUrl(const std::string& url) {
    // With an overlay already open the address is dropped: it is not loaded into the open overlay.
    if (overlayWindowSlot()) return;
    overlayWindowSlot() = std::make_unique<toolkit::Window>();
    toolkit::Window* w = overlayWindowSlot().get();
    w->setObjectName("redPackageWindow");
    w->setAttribute(Qt::WA_TranslucentBackground);
    toolkit::setBackgroundColor(w, toolkit::rgba(0x000000, 0.5));
    w->makeKeyAndVisible();
    // The page may fail to load: Escape closes the overlay all the same.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(escape, &QShortcut::activated, w, [] {
        if (overlay()) overlay()->close();
    });

    auto* root = new ZarvoViewController;
    root->setObjectName("redPackageController");
    w->setRootViewController(root);
    root->loadViewIfNeeded();
    toolkit::setBackgroundColor(root, Qt::transparent);
    controller() = root;

    const QSizeF size = toolkit::Screen::bounds().size();
    // The view is inset 20 on each side: a 375 by 667 screen gives a frame at (20, 20) of 335 by
    // 627.
    auto* view = new RedPackageView(QRectF(20, 20, size.width() - 40, size.height() - 40), root);
    view->setProperty("tag", 9999);
    view->show();
    overlay() = view;
    view->loadUrl(url);
}

RedPackageView* RedPackageView::current() { return overlay(); }
toolkit::Window* RedPackageView::overlayWindow() { return overlayWindowSlot().get(); }
ZarvoViewController* RedPackageView::overlayController() { return controller(); }

RedPackageView::RedPackageView(const QRectF& frame, QWidget* parent) : QWidget(parent) {
    setObjectName("redPackageView");
    toolkit::setFrame(this, frame);
    toolkit::setBackgroundColor(this, Qt::transparent);
    // Without web pages only the notice is built and page_ stays null, so loadUrl does nothing and
    // no callback can arrive.
    if (!WebEngine::available()) {
        notice_ = WebEngine::makeUnavailableNotice(this);
        notice_->setGeometry(rect());
        return;
    }
    webView_ = new QWebEngineView(this);
    page_ = new ZarvoWebPage(this);
    WebEngine::setUserAgentSuffix(" velkochat-ios-client");
    webView_->setObjectName("redPackageWebView");
    webView_->setPage(page_);
    page_->setBackgroundColor(Qt::transparent);
    // Every navigation the page starts is decided by shouldStartLoadWithRequest; a false answer
    // stops it.
    page_->setFilter([this](const QUrl& url, QWebEnginePage::NavigationType, bool) {
        return shouldStartLoadWithRequest(url);
    });
    // Only successful loads reach webViewDidFinishLoad.
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) webViewDidFinishLoad();
    });
    webView_->setGeometry(rect());
}

RedPackageView::~RedPackageView() {
    // The page is detached from the view before it is deleted, so the view is never left holding a
    // deleted page.
    if (webView_) webView_->setPage(nullptr);
    delete page_;
}

void RedPackageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (webView_) webView_->setGeometry(rect());
    if (notice_) notice_->setGeometry(rect());
}

void RedPackageView::loadUrl(const std::string& url) {
    // There is nothing to load into when web pages are unavailable.
    if (!page_) return;
    page_->load(QUrl::fromEncoded(NSStringUtility::percentEscapedURL(url)));
}

void RedPackageView::close() {
    // The slot is emptied at once, so a second close does nothing and a later show may open a new
    // overlay.
    if (!overlayWindowSlot()) return;
    overlayWindowSlot()->hide();
    // From inside the page's own callbacks: let them return first.
    overlayWindowSlot().release()->deleteLater();
}

bool RedPackageView::shouldStartLoadWithRequest(const QUrl& url) {
    const CallbackUrl callback(url);
    const bool talk = callback.hasScheme("velkotalk");
    // Other schemes load normally; every URL of the two callback schemes ends in the final return
    // false and is swallowed.
    if (!talk && !callback.hasScheme("velkochat")) return true;
    const std::string rest = callback.restLowerCased();
    const bool packet = (talk && rest.rfind("//redpackge", 0) == 0) || rest.rfind("//redpackage", 0) == 0;
    if (packet) {
        // The host of the page's current main document decides whether the callback is obeyed, not
        // the host of the callback URL.
        const std::string host = page_->url().host().toStdString();
        if (AppSettings::isRedPacketHost(host)) handleCallback(callback.query());
        else BLOG(Info, "ignored a red-packet callback from a page of " << host);
    } else if (rest.rfind("//closeredpackage", 0) == 0) {
        // Closing is accepted from a page of any host.
        close();
    }
    return false;
}

void RedPackageView::handleCallback(const std::string& query) {
    // When content is present it wins: method and rid are then not read.
    const auto values = NSStringUtility::dictionaryFromQueryComponents(query);
    if (auto content = values.find("content"); content != values.end()) {
        base::NotificationCenter::defaultCenter().post(ZarvoWebView::kWillSendRedPackNotification,
                                                       base::Value(content->second));
        close();
        return;
    }
    auto method = values.find("method");
    // Any other method, or none, is ignored.
    if (method == values.end() || method->second != "opul") return;
    auto rid = values.find("rid");
    // A missing rid is kept as empty text, and the signature is then made from the suffix alone.
    setRId(rid == values.end() ? std::string() : rid->second);
    picker_ = ContactsScreens::shared().makeContactSelection();
    picker_->setDelegate(this);
    // The picker stays in picker_ even when the root is gone and nothing is presented; its
    // delegate calls land in relay.
    if (controller()) controller()->presentViewController(new ZarvoNavController(picker_->screen()), true);
}

std::string RedPackageView::signatureFor(const std::string& rId) {
    const std::string suffix = AppSettings::pageSignatureSuffix();
    // An empty suffix still yields a digest, of the id alone; only this warning marks it.
    if (suffix.empty()) BLOG(Warn, "no signature suffix is set: the red-packet service will refuse the relay");
    return base::Digest::md5Hex(rId + suffix);
}

std::string RedPackageView::relayScript(const std::string& signature, const std::string& groupJid,
                                        const std::string& userJid) {
    // Every argument, the fixed client tag among them, goes through javaScriptStringLiteral, so
    // page text cannot break out of the call.
    return "relay_red_env(" + javaScriptStringLiteral(signature) + "," + javaScriptStringLiteral(kClientTag) + "," +
           javaScriptStringLiteral(groupJid) + "," + javaScriptStringLiteral(userJid) + ");";
}

void RedPackageView::contactSelectionViewControllerChatVC(ContactSelection& picker, toolkit::ViewController*) {
    relay(picker, false);
}

void RedPackageView::contactSelectionViewControllerGroupChatVC(ContactSelection& picker, toolkit::ViewController*) {
    relay(picker, true);
}

void RedPackageView::relay(ContactSelection& picker, bool toGroup) {
    const base::Value selection = picker.getSelectInfoDic();
    // A selection that is not an object, or has no userId, relays an empty jid.
    const std::string jid = selection.is_object() ? selection.value("userId", "") : "";
    // The relay runs on a later turn of the main queue; the QPointer turns a view closed in
    // between into a no-op.
    QPointer<RedPackageView> self(this);
    base::MainQueue::shared()->async([self, jid, toGroup] {
        if (!self || !self->page_) return;
        // The jid fills the group slot for a group chat and the user slot otherwise:
        // relayScript(sig, jid, "") or relayScript(sig, "", jid).
        const std::string script = relayScript(signatureFor(self->rId_), toGroup ? jid : "", toGroup ? "" : jid);
        // Closed once the page has run the call.
        self->page_->runJavaScript(QString::fromStdString(script), [self](const QVariant&) {
            // The view may have been closed by the time the script's result arrives.
            if (self) self->close();
        });
    });
}
