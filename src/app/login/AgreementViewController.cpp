/*
 * Shows the bundled licence page in a web view, or a notice widget when web pages cannot be shown,
 * under a close item that dismisses the presenting navigation controller. viewDidLoad builds the
 * navigation item first and then the content. layoutSubviews stretches whichever of the two
 * widgets exists over the whole view.
 */
#include "app/login/AgreementViewController.h"

#include "app/platform/BundleResources.h"
#include "app/web/WebEngine.h"
#include "app/web/ZarvoWebPage.h"

#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>
#include <QFile>
#include <QUrl>
#include <QWebEngineView>

AgreementViewController::AgreementViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("AgreementViewController");
}

// The page is created without a parent, so the view does not delete it. It is detached from the
// view first and then deleted here.
AgreementViewController::~AgreementViewController() {
    if (webView_) {
        QWebEnginePage* page = webView_->page();
        webView_->setPage(nullptr);
        delete page;
    }
}

void AgreementViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    setUpNav();
    setUpWebView();
}

void AgreementViewController::setUpNav() {
    setTitle(QString::fromUtf8("ZARVO软件使用许可协议"));
    auto* close = new toolkit::BarButtonItem(QString::fromUtf8("关闭"), [this] { closeHandle(); });
    close->setObjectName("closeButton");
    navigationItem()->setRightBarButtonItem(close);
}

void AgreementViewController::setUpWebView() {
    if (!WebEngine::available()) {
        notice_ = WebEngine::makeUnavailableNotice(view());
        layoutSubviews();
        return;
    }
    webView_ = new QWebEngineView(view());
    webView_->setObjectName("agreementWebView");
    webView_->setPage(new ZarvoWebPage);
    layoutSubviews();
    const auto path = BundleResources::pathForResource("eula", "html");
    QString html;
    QUrl base;
    if (path) {
        QFile file(QString::fromStdString(*path));
        if (file.open(QIODevice::ReadOnly)) html = QString::fromUtf8(file.readAll());
        const QString p = QString::fromStdString(*path);
        // A Qt resource path such as ":/web/eula.html" becomes "qrc:/web/eula.html", so relative
        // links in the page resolve inside the resources. Any other path becomes a file URL.
        base = p.startsWith(":/") ? QUrl("qrc" + p) : QUrl::fromLocalFile(p);
    }
    // With no resource path, or a file that cannot be opened, an empty page is loaded.
    webView_->setHtml(html, base);
}

void AgreementViewController::layoutSubviews() {
    if (webView_) webView_->setGeometry(0, 0, width(), height());
    if (notice_) notice_->setGeometry(0, 0, width(), height());
}

void AgreementViewController::closeHandle() {
    if (navigationController()) navigationController()->dismissViewControllerAnimated(true);
}
