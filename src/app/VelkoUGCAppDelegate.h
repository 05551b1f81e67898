#pragma once
#include <QObject>
#include <QPointer>

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace toolkit {
class Window;
}

// The application delegate: owns the main window and the splash advert's
// window. Other screens reach it through current().
class VelkoUGCAppDelegate : public QObject {
    Q_OBJECT
public:
    VelkoUGCAppDelegate();
    ~VelkoUGCAppDelegate() override;

    // The application's delegate, or nullptr when none exists.
    static VelkoUGCAppDelegate* current();

    toolkit::Window* window() const { return window_.get(); }
    // Makes the main window when there is none yet.
    toolkit::Window* makeWindow();
    toolkit::Window* advertWindow() const { return advertWindow_.get(); }
    toolkit::Window* makeAdvertWindow();
    // Releasing the advert window (nullptr) removes it and uncovers the main window.
    void releaseAdvertWindow();

    bool needRelogin() const { return needRelogin_.load(); }
    void setNeedRelogin(bool need) { needRelogin_.store(need); }

    // Application-scope keys of the launch.
    static constexpr const char* kLastVersionKey = "ZarvoApplicationLastVersion";
    static constexpr const char* kEmotionCheckKey = "emotion_check";
    static constexpr const char* kLastLoginTimeKey = "IM_LastLoginTime";
    static constexpr const char* kHistoryErrorKey = "kGetSingleHistoryMsgError";
    static constexpr const char* kDeviceTokenKey = "myToken";
    static constexpr double kPurgeAge = 86400;

    // A build other than the one of the last code login examines the
    // emoticon packs again ("emotion_check" goes).
    void checkApplicationVersion();
    // The daily purge of the open message store: every stored message goes
    // when the last check, or a failed history fetch, is more than a day
    // old. Nothing without an open store.
    void checkMessageState();
    // Hands the map service its key; an empty key is shown first.
    void configureAPIKey();
    // The emoticon service is made (which prepares the packs).
    void preLoadInputBar();

    // Remote notifications (a desktop has none: nothing calls these but tests).
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& token);
    void didFailToRegisterForRemoteNotifications() {}
    // The completion runs exactly once; no identifier leads anywhere.
    void handleActionWithIdentifier(const std::string& identifier, const std::function<void()>& completion);
    // Every opened URL goes to the URL-scheme handler; true.
    bool handleOpenURL(const QUrl& url);

    // The launch sequence: settings and caches, the registry and the IM
    // manager, the main window with the login screen, the advert window.
    bool didFinishLaunchingWithOptions();
    // The login screen as the main window's root: the password login while
    // the navigation configuration's debug switch is on, else the web login.
    void launchMainControllerWihtLinkUrl(const std::optional<std::string>& link);
    // "kNotificationOutOfDate": log out, forget the account, show a login screen.
    void foo();

    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

private:
    std::unique_ptr<toolkit::Window> window_;
    int lifecycleObserver_ = 0;
    std::unique_ptr<toolkit::Window> advertWindow_;
    std::atomic<bool> needRelogin_{false};
};
