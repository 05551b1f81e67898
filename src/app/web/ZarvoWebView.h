#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "app/seams/ContactSelection.h"
#include "app/web/BrowserActivities.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QToolButton;
class QWebEngineView;
#include "app/web/UIActivityViewController.h"
class ZarvoWebPage;

// The in-app browser: a page under the navigation bar with a back button
// that walks the page history first, a user-agent suffix chosen by the
// opener, the service's closing and red-packet URLs caught, and a share
// sheet (send to a friend, reload, open outside).
//
// A red-packet hand-over ("velkotalk://" + "//redpackge") is obeyed only
// from a page whose main document is on a red-packet host of the settings;
// from any other page it is swallowed.
class ZarvoWebView : public ZarvoViewController,
                     public VActivityToFriendDelegate,
                     public ContactSelectionViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kWillSendRedPackNotification = "WillSendRedPackNotification";

    explicit ZarvoWebView(QWidget* parent = nullptr);
    ~ZarvoWebView() override;

    std::string url() const { return url_; }
    // Nothing stores the default page.
    void setUrl(const std::optional<std::string>& url);
    bool navBarHidden() const { return navBarHidden_; }
    void setNavBarHidden(bool hidden) { navBarHidden_ = hidden; }
    void setFromMsgList(bool on) { fromMsgList_ = on; }
    void setFromOrderManager(bool on) { fromOrderManager_ = on; }
    bool fromRegPackage() const { return fromRegPackage_; }
    void setFromRegPackage(bool on) { fromRegPackage_ = on; }
    void setOldNavHidden(bool hidden) { oldNavHidden_ = hidden; }
    bool oldNavHidden() const { return oldNavHidden_; }
    void setOwner(QObject* owner) { owner_ = owner; }
    QObject* owner() const { return owner_; }
    UIActivityViewController* activityViewController() const { return activityViewController_; }

    static QString defaultUserAgent();

    QWebEngineView* webView() const { return webView_; }
    ZarvoWebPage* page() const { return page_; }

    void leftItemHandle();
    void quitItemHandle();
    void onMoreClick();
    void performActivity() override;

    // The URL filter: true lets the page load the request.
    bool shouldStartLoadWithRequest(const QUrl& url);
    void webViewDidFinishLoad();

    int supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void buildLeftItem(const char* backImage, bool withClose);
    // A page that has not come after the request's time-out is stopped and
    // a notice says so, instead of a blank page that seems to wait forever.
    void loadTimedOut();

    std::string url_;
    bool navBarHidden_ = false;
    bool fromMsgList_ = false;
    bool fromOrderManager_ = false;
    bool fromRegPackage_ = false;
    bool oldNavHidden_ = false;
    QPointer<QObject> owner_;
    QPointer<UIActivityViewController> activityViewController_;
    QWebEngineView* webView_ = nullptr;
    ZarvoWebPage* page_ = nullptr;
    QLabel* notice_ = nullptr;  // in the web view's place without web pages
    QLabel* timeoutNotice_ = nullptr;  // over a page that did not come in time
    QUrl requestUrl_;
    std::unique_ptr<ContactSelection> picker_;
};
