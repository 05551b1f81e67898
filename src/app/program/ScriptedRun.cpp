#include "app/program/ScriptedRun.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/LoginViewController.h"
#include "app/login/WebLoginVC.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/ZarvoWebView.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QApplication>
#include <QDir>
#include <QWebEngineView>

#include <iostream>

ScriptedRun::ScriptedRun(QString screensFolder, bool exitAfterMessage, QObject* parent)
    : QObject(parent), folder_(std::move(screensFolder)), exitAfterMessage_(exitAfterMessage) {}

ScriptedRun::~ScriptedRun() { base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

void ScriptedRun::start() {
    QDir().mkpath(folder_);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationMessageUpdate,
        [this](const base::Notification& note) {
            const base::Value message = note.userInfo.is_object() ? note.userInfo.value("message", base::Value())
                                                                  : base::Value();
            if (!message.is_object() || message.value("messageDirection", 0) != 1) return;
            std::cout << "message from " << message.value("from", std::string("?")) << ": "
                      << message.value("message", std::string()) << std::endl;
            // The chat tab once its list has taken the message in.
            toolkit::DelayedCalls::cancel(this, "messageTab");
            toolkit::DelayedCalls::after(this, kMessageTabDelay, [this] {
                showMessageTab();
                if (exitAfterMessage_) toolkit::DelayedCalls::after(this, 0.2, [] { QApplication::exit(0); });
            }, "messageTab");
        },
        this);
    // The login screen as it shows at launch, before a stored account's
    // login has had time to replace it.
    tick();
    toolkit::DelayedCalls::every(this, 0.25, [this] { tick(); });
}

void ScriptedRun::showMessageTab() {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    auto* nav = app && app->window() ? qobject_cast<ZarvoNavController*>(app->window()->rootViewController()) : nullptr;
    if (!nav) return;
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
    save("message-tab");
    std::cout << "message tab saved in " << QDir(folder_).absolutePath().toStdString() << "/message-tab.png"
              << std::endl;
}

void ScriptedRun::save(const QString& name) {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    if (!app || !app->window()) return;
    const QString path = folder_ + "/" + name + ".png";
    app->window()->grab().save(path);
}

void ScriptedRun::tick() {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    if (!app || !app->window() || app->advertWindow()) return;
    toolkit::ViewController* root = app->window()->rootViewController();
    const double now = toolkit::DelayedCalls::now();
    switch (step_) {
    case Step::WaitLogin:
        if (qobject_cast<LoginViewController*>(root) || qobject_cast<WebLoginVC*>(root)) {
            save("login");
            step_ = Step::WaitMainTabs;
        } else if (qobject_cast<ZarvoNavController*>(root)) {
            step_ = Step::WaitMainTabs;
        }
        break;
    case Step::WaitMainTabs: {
        auto* nav = qobject_cast<ZarvoNavController*>(root);
        if (!nav || KX_IMManager::sharedInstance()->appWorkState() != KX_IMManager::kReady) break;
        if (!signedInPrinted_) {
            signedInPrinted_ = true;
            since_ = now;
            std::cout << "signed in as " << KX_IMManager::sharedInstance()->getLastJid() << std::endl;
        }
        if (now - since_ < 1) break;
        save("main-tabs");
        auto* browser = new ZarvoWebView;
        browser->setUrl(AppSettings::browserDefaultPage());
        nav->pushViewController(browser, false);
        since_ = now;
        step_ = Step::WaitBrowser;
        break;
    }
    case Step::WaitBrowser: {
        auto* nav = qobject_cast<ZarvoNavController*>(root);
        auto* browser = nav ? qobject_cast<ZarvoWebView*>(nav->topViewController()) : nullptr;
        const bool loaded = browser && !browser->title().isEmpty();
        if (!loaded && now - since_ < 15) break;
        if (loaded && now - since_ < 1) break;  // painted
        save("browser");
        if (nav && browser) nav->popViewControllerAnimated(false);
        std::cout << "screens saved in " << QDir(folder_).absolutePath().toStdString() << std::endl;
        step_ = Step::Done;
        toolkit::DelayedCalls::cancelAll(this);
        break;
    }
    case Step::Done:
        break;
    }
}
