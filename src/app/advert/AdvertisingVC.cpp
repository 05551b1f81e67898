/*
 * A launch advert with a countdown. viewDidLoad builds an image or web view from the advert
 * configuration, then the countdown button, and schedules a one-second step. Each step lowers the
 * count and schedules the next until it reaches 0, and then onCloseClick has the app delegate
 * release the advert window. counting_ decides both what a button click does and how big the
 * button is; cancelLoadingState turns it off and stops the pending step. Tapping the image swaps
 * it for a web view of the advertised page, and navigating away from that page also stops the
 * countdown.
 */
#include "app/advert/AdvertisingVC.h"
#include "general/categories/NSStringUtility.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/web/WebEngine.h"
#include "app/web/ZarvoWebPage.h"


#include "store/KX_NavConfigManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/Window.h"

#include <QPushButton>
#include <QWebEngineView>

namespace {

QUrl escapedUrl(const std::string& address) {
    // Load and comparison both go through this, so the same address always yields the same encoded
    // QUrl.
    return QUrl::fromEncoded(NSStringUtility::percentEscapedURL(address));
}

}  // namespace

AdvertisingVC::AdvertisingVC(QWidget* parent) : toolkit::ViewController(parent) { setObjectName("AdvertisingVC"); }

AdvertisingVC::~AdvertisingVC() {
    // The page has no parent, so it is detached from the view before being deleted.
    if (webView_) webView_->setPage(nullptr);
    delete page_;
}

void AdvertisingVC::viewDidLoad() {
    if (toolkit::Window* window = hostWindow()) window->setStatusBarHidden(true);
    KX_NavConfigManager& config = KX_NavConfigManager::sharedInstance();
    // Any other advert type gets no content view; only the countdown runs.
    if (config.adType() == kImageAdvert) {
        adImageView_ = new AnimatedImageView(QString::fromStdString(config.adCUrl()), view());
        adImageView_->setObjectName("adImageView");
        // Turned back on for mouse events so the tap recognizer receives the tap.
        adImageView_->setAttribute(Qt::WA_TransparentForMouseEvents, false);  // it takes the tap
        new toolkit::TapGestureRecognizer(adImageView_, [this](toolkit::TapGestureRecognizer&) { onLoadUrl(); });
    } else if (config.adType() == kWebAdvert) {
        makeWebView(config.adCUrl());
    }
    // A configured time of 0 means 5 seconds.
    currentLoadingTime_ = config.adSec() == 0 ? 5 : config.adSec();

    loadingButton_ = new QPushButton(view());
    loadingButton_->setObjectName("loadingButton");
    loadingButton_->setFlat(true);
    loadingButton_->setFont(toolkit::Fonts::systemFont(12));
    loadingButton_->setStyleSheet("QPushButton { background: rgba(0,0,0,191); color: white; border: none; }");
    toolkit::setCornerRadius(loadingButton_, 12);
    loadingButton_->setText(QString::fromUtf8("%1s 跳过").arg(currentLoadingTime_));
    connect(loadingButton_, &QPushButton::clicked, this, [this] {
        if (counting_) onLoadingButtonClick();
        else onCloseClick();
    });
    // Kept above the content view so it stays clickable.
    loadingButton_->raise();
    layoutSubviews();
    scheduleStep();
}

void AdvertisingVC::makeWebView(const std::string& address) {
    // Returns without a view when the web engine is unavailable, and later calls only see webView_
    // through null checks.
    if (!WebEngine::available()) return;  // no web advert then; the count-down still ends the screen
    webView_ = new QWebEngineView(view());
    webView_->setObjectName("adWebView");
    page_ = new ZarvoWebPage;
    page_->setFilter([this](const QUrl& url, QWebEnginePage::NavigationType, bool isMainFrame) {
        // Always allows the navigation; the call is only used for its side effect on the
        // countdown.
        return shouldStartLoadWithRequest(url);
    });
    webView_->setPage(page_);
    page_->load(escapedUrl(address));
    // Lowered so the countdown button stays above the page.
    webView_->lower();
    webView_->show();
}

void AdvertisingVC::layoutSubviews() {
    const int w = width();
    if (adImageView_) adImageView_->setGeometry(0, 0, w, height());
    if (webView_) webView_->setGeometry(0, 0, w, height());
    if (loadingButton_) {
        // While counting, a 60×24 button 20 pixels from the right edge; afterwards a 24×24 close
        // button at the same margin.
        if (counting_) toolkit::setFrame(loadingButton_, w - 80, 20, 60, 24);
        else toolkit::setFrame(loadingButton_, w - 44, 20, 24, 24);
    }
}

void AdvertisingVC::scheduleStep() {
    // Bound to this, so cancelAll(this) can drop a pending step.
    toolkit::DelayedCalls::after(this, 1, [this] { updateLoadingButtonTitle(); });
}

void AdvertisingVC::updateLoadingButtonTitle() {
    // With 3 seconds the button shows 2, then 1, then 0, and the screen closes on the third step.
    --currentLoadingTime_;
    loadingButton_->setText(QString::fromUtf8("%1s 跳过").arg(currentLoadingTime_));
    if (currentLoadingTime_ == 0) {
        onCloseClick();
        return;
    }
    // Clears any other pending step first so only one stays scheduled.
    toolkit::DelayedCalls::cancelAll(this);
    scheduleStep();
}

void AdvertisingVC::onLoadingButtonClick() {
    if (KX_NavConfigManager::sharedInstance().adAllowSkip()) {
        onCloseClick();
        return;
    }
    auto* alert = new toolkit::AlertView(QString(), QString::fromStdString(KX_NavConfigManager::sharedInstance().adSkipTips()),
                                         nullptr, QString::fromUtf8("知道了"));
    alert->show();
}

void AdvertisingVC::cancelLoadingState() {
    toolkit::DelayedCalls::cancelAll(this);
    counting_ = false;
    loadingButton_->setText(QString::fromUtf8("ㄨ"));
    layoutSubviews();
}

void AdvertisingVC::onLoadUrl() {
    cancelLoadingState();
    // Deferred because this runs inside the image's own tap handler.
    if (adImageView_) adImageView_->deleteLater();
    adImageView_ = nullptr;
    makeWebView(KX_NavConfigManager::sharedInstance().adUrl());
    layoutSubviews();
    loadingButton_->raise();
}

bool AdvertisingVC::shouldStartLoadWithRequest(const QUrl& url) {
    // Compares with path segments normalized, so any navigation to a page other than the
    // advertised one stops the countdown.
    if (url.adjusted(QUrl::NormalizePathSegments) !=
        escapedUrl(KX_NavConfigManager::sharedInstance().adUrl()).adjusted(QUrl::NormalizePathSegments))
        cancelLoadingState();
    return true;
}

void AdvertisingVC::onCloseClick() {
    // Stops any pending step before the window goes, so none fires on a closing screen.
    toolkit::DelayedCalls::cancelAll(this);
    if (toolkit::Window* window = hostWindow()) window->setStatusBarHidden(false);
    if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current()) app->releaseAdvertWindow();
}
