/*
 * Shows a snippet in a web view filling the screen. viewDidLoad makes its own page object, limits
 * that page's navigation and settings, and loads the filled template under
 * SourceCodePage::baseUrl, so the relative line anchors resolve there. loadFinished records the
 * result and re-emits it as pageFinished. The dictionary must be set before viewDidLoad runs, and
 * it is cleared once the screen is popped.
 */
#include "chat/cells/code/ZarvoSourceCodeVC.h"

#include "app/web/ZarvoWebPage.h"
#include "chat/cells/code/SourceCodePage.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"

#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

ZarvoSourceCodeVC::ZarvoSourceCodeVC(QWidget* parent) : ZarvoViewController(parent) {}

ZarvoSourceCodeVC::~ZarvoSourceCodeVC() {
    // The page belongs to the shared profile's engine: let it go first.
    if (webView_) webView_->setPage(nullptr);
    delete page_;
}

void ZarvoSourceCodeVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), Qt::white);
    setTitle(QString::fromUtf8(kTitle));
    webView_ = new QWebEngineView(view());
    webView_->setObjectName("webView");
    // page_ has no parent; the destructor deletes it.
    page_ = new ZarvoWebPage;
    const QUrl base(SourceCodePage::baseUrl());
    // The snippet's page and its line anchors only; nothing else opens here.
    page_->setFilter([base](const QUrl& url, QWebEnginePage::NavigationType, bool isMainFrame) {
        // Main-frame loads pass only for a data address, or for the base with its fragment
        // removed. That lets "#L12" anchors under the base through and refuses any other link.
        return isMainFrame && (url.scheme() == QLatin1String("data") ||
                               url.adjusted(QUrl::RemoveFragment) == base);
    });
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    webView_->setPage(page_);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        emit pageFinished(ok);
    });
    // When the template or its files are missing, no HTML is set, hasPage stays false and the view
    // stays blank.
    if (const std::optional<QString> html = SourceCodePage::page(sourceCodeDic_)) {
        hasPage_ = true;
        page_->setHtml(*html, base);
    }
    layoutSubviews();
}

void ZarvoSourceCodeVC::layoutSubviews() {
    if (webView_) toolkit::setFrame(webView_, QRectF(QPointF(0, 0), view()->size()));
}

void ZarvoSourceCodeVC::viewDidDisappear(bool animated) {
    ZarvoViewController::viewDidDisappear(animated);
    // The dictionary is cleared only when the screen is popped, not when another screen merely
    // covers it.
    if (wasPopped()) sourceCodeDic_ = base::Value();
}
