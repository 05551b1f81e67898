/*
 * Drives the app through a fixed script as a state machine, saving window snapshots along the way.
 * tick runs once at start and then every 0.25 seconds; each step waits for a screen or a
 * condition, timed from since_, then acts and moves on: login, main tabs, a pushed browser page, a
 * first incoming message, its chat row, the opened chat and a typed answer. Two notification
 * observers feed shared state: peer_ from incoming messages and answerId_ once the sent answer is
 * matched in the store. finish or the last step stops the timer and, when asked, quits the
 * application.
 */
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
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/drawing/WidgetSnapshot.h"
#include "toolkit/screens/Window.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QWebEngineView>

#include <iostream>

ScriptedRun::ScriptedRun(QString screensFolder, bool exitAfterMessage, QObject* parent)
    : QObject(parent), folder_(std::move(screensFolder)), exitAfterMessage_(exitAfterMessage) {}

// Both observers were registered with this as their owner, so removing by it drops them before
// their captured this dangles.
ScriptedRun::~ScriptedRun() { base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

void ScriptedRun::start() {
    QDir().mkpath(folder_);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationMessageUpdate,
        [this](const base::Notification& note) {
            const base::Value message = note.userInfo.is_object() ? note.userInfo.value("message", base::Value())
                                                                  : base::Value();
            // Only messages with messageDirection 1 are printed and can set the peer; anything
            // else, or a payload without a message object, is ignored.
            if (!message.is_object() || message.value("messageDirection", 0) != 1) return;
            std::cout << "message from " << message.value("from", std::string("?")) << ": "
                      << message.value("message", std::string()) << std::endl;
            // The first sender seen becomes the peer, and later messages do not replace it.
            if (peer_.empty() && note.object.is_string()) peer_ = note.object.get<std::string>();
        },
        this);
    // The service took a message: the answer, once it is the one typed.
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kXmppStreamDidSendMessage,
        [this](const base::Notification& note) {
            const std::string id = PayloadJson::text(note.object, "messageId");
            auto store = IMDataManager::shareInstance();
            // Matches only while waiting for the answer and keeps the first hit; the sent
            // message's content is read back from the store and compared with kAnswer.
            if (step_ != Step::WaitAnswerTaken || !answerId_.empty() || !store) return;
            if (PayloadJson::text(store->getMsgsByMsgId(id), "Content") == kAnswer) answerId_ = id;
        },
        this, base::MainQueue::shared());
    // The login screen as it shows at launch, before a stored account's
    // login has had time to replace it.
    tick();
    // The repeat is keyed to this object, so cancelAll(this) in finish and in the last step stops
    // it.
    toolkit::DelayedCalls::every(this, 0.25, [this] { tick(); });
}

void ScriptedRun::save(const QString& name) {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    // With no window the snapshot is skipped silently and the script carries on.
    if (!app || !app->window()) return;
    const QString path = folder_ + "/" + name + ".png";
    toolkit::WidgetSnapshot::grab(app->window()).save(path);
}

void ScriptedRun::tick() {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    // Nothing advances while the advert window shows, so no snapshot is taken of it.
    if (!app || !app->window() || app->advertWindow()) return;
    toolkit::ViewController* root = app->window()->rootViewController();
    const double now = toolkit::DelayedCalls::now();
    switch (step_) {
    case Step::WaitLogin:
        // A login screen is snapshotted once; if the main navigation is already up, as with a
        // stored account, the login shot is skipped.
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
        // Waits until the page has a title or 15 seconds pass; a loaded page then gets one more
        // second, while a timed-out page is snapshotted as it is.
        if (!loaded && now - since_ < 15) break;
        if (loaded && now - since_ < 1) break;  // painted
        save("browser");
        if (nav && browser) nav->popViewControllerAnimated(false);
        std::cout << "screens saved in " << QDir(folder_).absolutePath().toStdString() << std::endl;
        step_ = Step::WaitMessage;
        break;
    }
    case Step::WaitMessage:
        if (peer_.empty()) break;
        since_ = now;
        step_ = Step::WaitMessageTab;
        break;
    case Step::WaitMessageTab:
        if (now - since_ < kMessageTabDelay) break;
        // Read anew: the peer's card may reach the store after his message.
        peerName_ = PayloadJson::text(KX_IMManager::sharedInstance()->getUserInfoByUserId(peer_), "Name");
        // Without a name on the user card, the part of the id before '@' is used, e.g. "u123@host"
        // gives "u123".
        if (peerName_.empty()) peerName_ = peer_.substr(0, peer_.find('@'));
        // The row may lag behind the message, so a missing row is retried each tick until 15
        // seconds after entering this step.
        if (!showMessageTab()) {
            if (now - since_ < 15) break;
            finish("the chat tab shows no conversation with " + peerName_, 1);
            break;
        }
        if (!openChat()) {
            finish("the chat tab lost the conversation with " + peerName_, 1);
            break;
        }
        since_ = now;
        step_ = Step::WaitChat;
        break;
    case Step::WaitChat:
        // The chat shows its history and the bar is ready: answer as a user would.
        if (now - since_ < 1.5) break;
        if (!answer()) {
            finish("the chat with " + peer_ + " has no input bar to answer with", 1);
            break;
        }
        since_ = now;
        step_ = Step::WaitAnswerTaken;
        break;
    case Step::WaitAnswerTaken:
        // Waits up to 20 seconds for the service to take the answer, then at least one second
        // more, and reports either outcome.
        if (answerId_.empty() && now - since_ < 20) break;
        if (now - since_ < 1) break;  // painted
        save("chat");
        std::cout << (answerId_.empty() ? "the answer was not taken by the service" : "answered " + peer_ + ": " + kAnswer)
                  << std::endl;
        step_ = Step::Done;
        toolkit::DelayedCalls::cancelAll(this);
        // Exit is posted half a second later; cancelAll above ran first, so this delayed call is
        // the only one left for this object.
        if (exitAfterMessage_) toolkit::DelayedCalls::after(this, 0.5, [] { QApplication::exit(0); });
        break;
    case Step::Done:
        break;
    }
}

namespace {

// The visible widget showing `text` in the main tabs, the topmost one last: a
// label with that text, or a drawn row carrying it as its accessible name.
QWidget* visibleWidgetShowing(QWidget* root, const QString& text) {
    QWidget* found = nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        auto* label = qobject_cast<QLabel*>(widget);
        // Later matches overwrite earlier ones, so the last in findChildren order wins; hidden
        // widgets are skipped.
        if ((label && label->text() == text) || widget->accessibleName() == text) found = widget;
    }
    return found;
}

// The main window's navigation controller once someone is signed in.
ZarvoNavController* scriptedRunNavigation() {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    return app && app->window() ? qobject_cast<ZarvoNavController*>(app->window()->rootViewController()) : nullptr;
}

}  // namespace

bool ScriptedRun::showMessageTab() {
    auto* nav = scriptedRunNavigation();
    if (!nav) return false;
    // Asks the main tabs to select tab 0 before looking for the peer's row in the top screen.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
    if (!visibleWidgetShowing(nav->topViewController(), QString::fromStdString(peerName_))) return false;
    save("message-tab");
    std::cout << "message tab saved in " << QDir(folder_).absolutePath().toStdString() << "/message-tab.png"
              << std::endl;
    return true;
}

bool ScriptedRun::openChat() {
    auto* nav = scriptedRunNavigation();
    QWidget* row = nav ? visibleWidgetShowing(nav->topViewController(), QString::fromStdString(peerName_)) : nullptr;
    if (!row) return false;
    // A click in the middle of it, on whatever is drawn there: what does not
    // take the click passes it on to its row.
    const QPoint middle(row->width() / 2, row->height() / 2);
    // The deepest child under the middle gets the click, at the point mapped into its own
    // coordinates.
    QWidget* target = row->childAt(middle);
    if (!target) target = row;
    const QPointF at = target->mapFrom(row, middle);
    const QPointF global = row->mapToGlobal(QPointF(middle));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

void ScriptedRun::finish(const std::string& text, int code) {
    std::cout << text << std::endl;
    step_ = Step::Done;
    toolkit::DelayedCalls::cancelAll(this);
    // Exits with the given code only when asked; otherwise the app keeps running with the script
    // stopped.
    if (exitAfterMessage_) QApplication::exit(code);
}

bool ScriptedRun::answer() {
    auto* nav = scriptedRunNavigation();
    toolkit::ViewController* chat = nav ? nav->topViewController() : nullptr;
    auto* field = chat ? chat->findChild<QTextEdit*>("textView") : nullptr;
    // The chat's text view is found by its object name; a missing or hidden one fails the step.
    if (!field || !field->isVisible()) return false;
    // Typed as an input method commits it, then sent with the Return key.
    field->setFocus(Qt::OtherFocusReason);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(kAnswer));
    QCoreApplication::sendEvent(field, &commit);
    // answer() returns true once these events are sent; whether a message went out shows later
    // through answerId_.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &release);
    return true;
}
