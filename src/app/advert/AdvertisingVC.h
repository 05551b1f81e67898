#pragma once
#include "toolkit/screens/ViewController.h"

#include <QPointer>
#include <QUrl>

#include "general/markup/AnimatedImageView.h"
class QPushButton;
class QWebEngineView;
class ZarvoWebPage;

// The launch advert, in a window of its own above the login screen: a web
// page or an animated image from the advert configuration, a few seconds
// counted down on a button in the top right corner, then closed. The button
// closes early when skipping is allowed; tapping the image opens the
// advertised page in place and stops the countdown.
class AdvertisingVC : public toolkit::ViewController {
    Q_OBJECT
public:
    static constexpr int kWebAdvert = 1;
    static constexpr int kImageAdvert = 2;

    explicit AdvertisingVC(QWidget* parent = nullptr);
    ~AdvertisingVC() override;

    void onLoadingButtonClick();
    void onCloseClick();
    void onLoadUrl();
    void cancelLoadingState();
    void updateLoadingButtonTitle();
    bool shouldStartLoadWithRequest(const QUrl& url);

    int currentLoadingTime() const { return currentLoadingTime_; }
    bool isCounting() const { return counting_; }
    QPushButton* loadingButton() const { return loadingButton_; }
    QWebEngineView* webView() const { return webView_; }
    AnimatedImageView* adImageView() const { return adImageView_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void makeWebView(const std::string& address);
    void scheduleStep();

    QWebEngineView* webView_ = nullptr;
    ZarvoWebPage* page_ = nullptr;
    QPointer<AnimatedImageView> adImageView_;
    QPushButton* loadingButton_ = nullptr;
    int currentLoadingTime_ = 0;
    bool counting_ = true;
};
