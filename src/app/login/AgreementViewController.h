#pragma once
#include "app/navigation/ZarvoViewController.h"

class QLabel;
class QWebEngineView;

// The licence agreement: the bundled page "eula.html" in a web view, closed
// by the "关闭" item.
class AgreementViewController : public ZarvoViewController {
    Q_OBJECT
public:
    explicit AgreementViewController(QWidget* parent = nullptr);
    ~AgreementViewController() override;

    void closeHandle();
    QWebEngineView* webView() const { return webView_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void setUpNav();
    void setUpWebView();

    QWebEngineView* webView_ = nullptr;
    QLabel* notice_ = nullptr;  // in the web view's place without web pages
};
