/*
 * Declares the share actions as UIActivity subclasses, each keeping only what its action needs: a
 * delegate, a web view or a URL.
 */
#pragma once
#include "app/web/UIActivity.h"

#include <QPointer>
#include <QUrl>

#include <QWebEngineView>

// Told when the user picks "send to a friend".
class VActivityToFriendDelegate {
public:
    virtual ~VActivityToFriendDelegate() = default;
    // The delegate decides what sending to a friend does; VActivityToFriend only forwards the
    // user's pick.
    virtual void performActivity() = 0;
};

// The browser's three share actions.
class VActivityToFriend : public UIActivity {
public:
    explicit VActivityToFriend(VActivityToFriendDelegate* delegate) : delegate_(delegate) {}
    // Each of the three actions has its own type string.
    QString activityType() const override { return "Zarvo.WebView.ToFriend"; }
    QString activityTitle() const override;
    QImage activityImage() const override;
    void performActivity() override;

private:
    // A raw pointer: the delegate must either outlive this action or be null.
    VActivityToFriendDelegate* delegate_;  // not retained
};

class VActivityRefresh : public UIActivity {
public:
    explicit VActivityRefresh(QWebEngineView* webView) : webView_(webView) {}
    QString activityType() const override { return "Zarvo.WebView.Refresh"; }
    QString activityTitle() const override;
    QImage activityImage() const override;
    void performActivity() override;

private:
    QPointer<QWebEngineView> webView_;
};

class VActivitySafari : public UIActivity {
public:
    explicit VActivitySafari(const QUrl& url) : url_(url) {}
    QString activityType() const override { return "Zarvo.WebView.OpenSafari"; }
    QString activityTitle() const override;
    QImage activityImage() const override;
    void performActivity() override;

private:
    // Copied at construction, so later navigation in the page does not change which URL opens.
    QUrl url_;
};
