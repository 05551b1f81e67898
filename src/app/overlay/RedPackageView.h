#pragma once
#include "app/seams/ContactSelection.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QWebEngineView;
class ZarvoViewController;
class ZarvoWebPage;
namespace toolkit {
class Window;
}

// The red-packet pages of the service, shown over the whole application in a
// window of their own on a half-transparent black backdrop. The page talks
// back through "velkotalk://" and "velkochat://" URLs: hand a red packet to
// the open chat ("WillSendRedPackNotification"), pass one on to a chat the
// user picks (relayed to the page's relay_red_env), or close.
//
// Hand-overs and pass-ons are obeyed only while the page's main document is
// on a red-packet host of the settings; from any other page they are
// swallowed. Values reach the page's script as escaped string literals.
class RedPackageView : public QWidget, public ContactSelectionViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kClientTag = "velkotalk-ios";

    // Opens the overlay on the address; nothing while one is open.
    static void showRedPackagerViewByUrl(const std::string& url);
    static RedPackageView* current();
    static toolkit::Window* overlayWindow();
    static ZarvoViewController* overlayController();

    explicit RedPackageView(const QRectF& frame, QWidget* parent = nullptr);
    ~RedPackageView() override;

    void loadUrl(const std::string& url);
    // Hides the overlay window and releases it.
    void close();
    bool shouldStartLoadWithRequest(const QUrl& url);
    void webViewDidFinishLoad() {}

    void contactSelectionViewControllerChatVC(ContactSelection& picker, toolkit::ViewController* chatVC) override;
    void contactSelectionViewControllerGroupChatVC(ContactSelection& picker,
                                                   toolkit::ViewController* groupChatVC) override;

    const std::string& rId() const { return rId_; }
    void setRId(const std::string& rId) { rId_ = rId; }
    QWebEngineView* webView() const { return webView_; }
    ContactSelection* picker() const { return picker_.get(); }

    // "relay_red_env('<signature>','velkotalk-ios','<group>','<user>');" with
    // every value escaped as a string literal.
    static std::string relayScript(const std::string& signature, const std::string& groupJid,
                                   const std::string& userJid);
    // The MD5 text (lower case) of the packet id followed by the signature
    // suffix of the settings.
    static std::string signatureFor(const std::string& rId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleCallback(const std::string& query);
    void relay(ContactSelection& picker, bool toGroup);

    // Without web pages (WebEngine::available()) the notice stands instead.
    QWebEngineView* webView_ = nullptr;
    ZarvoWebPage* page_ = nullptr;
    QLabel* notice_ = nullptr;
    std::string rId_;
    std::unique_ptr<ContactSelection> picker_;
};
