#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "base/Notification.h"

#include <QPointer>
#include <QUrl>

class ProgressHUD;
class QLabel;
class QWebEngineView;
class ZarvoWebPage;

// The default login of the customer-service edition: the service's own web
// login page, full screen, does the sign-in; as soon as the three login
// cookies of the service's domain exist at a navigation, the screen signs in
// to the chat server with them and stops the page there.
class WebLoginVC : public ZarvoViewController {
    Q_OBJECT
public:
    static constexpr const char* kLoginPage = "/mobile/login.jsp";

    explicit WebLoginVC(QWidget* parent = nullptr);
    ~WebLoginVC() override;

    // Every cookie of the shared storage, whatever its domain.
    static void clearLoginCookie();
    bool shouldStartLoadWithRequest(const QUrl& url);
    void webViewDidFinishLoad();
    void loginNotify(const base::Notification& note);

    QWebEngineView* webView() const { return webView_; }
    ZarvoWebPage* page() const { return page_; }
    int loginCalls() const { return loginCalls_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void loadPage(const std::string& pathAndQuery);

    QWidget* bar_ = nullptr;
    QWebEngineView* webView_ = nullptr;
    ZarvoWebPage* page_ = nullptr;
    QLabel* notice_ = nullptr;  // in the web view's place without web pages
    QPointer<ProgressHUD> hud_;
    int loginCalls_ = 0;
};
