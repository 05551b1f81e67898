// The manager itself: work states, reachability, the two switches, the
// account accessors, the persistent caches, the cache clearing, the group
// default image and the window shake.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "store/BuildSettings.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/AppHome.h"
#include "base/Keychain.h"
#include "base/MainQueue.h"
#include "base/UserDefaults.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace keys = ImSettingsKeys;


// Reads the whole file as raw bytes, so the test can search the stored defaults for the password
// text.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using ImCore = ImManagerFixture;

TEST_F(ImCore, AWorkStateIsAnnouncedOnceOnTheMainQueue) {
    NotificationLog log({N::kAppWorkStateChange});
    // Setting state 3 twice announces it once. State 1, set from another thread, is still
    // announced, and on the main thread.
    manager_->setAppWorkState(3);
    manager_->setAppWorkState(3);
    std::thread background([&] { manager_->setAppWorkState(1); });
    background.join();
    // Waits until both announcements, 3 and then 1, have arrived.
    ASSERT_TRUE(log.waitFor(N::kAppWorkStateChange, 2));
    settle();
    const auto states = log.named(N::kAppWorkStateChange);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].object, 3);
    EXPECT_EQ(states[1].object, 1);
    for (const auto& s : states) EXPECT_TRUE(s.onMain);
}

TEST_F(ImCore, LosingTheNetworkIsStateFourAndItsReturnLogsInOnlyInTheForeground) {
    NotificationLog log({N::kAppWorkStateChange});
    auto& center = base::NotificationCenter::defaultCenter();
    // Posting 0 reports the network as lost. The state becomes kNoNetwork at once, before any
    // queue is drained.
    center.post(N::kNotifyNetworkChange, 0);
    EXPECT_EQ(manager_->appWorkState(), KX_IMManager::kNoNetwork);

    // The XMPP layer remembers the credentials of a login (to a port where
    // nothing listens); a relogin announces itself as "connecting".
    manager_->deactiveReconnect();
    manager_->loginWithUserName("alice", "secret");
    ASSERT_TRUE(waitUntil([&] { return manager_->appWorkState() == KX_IMManager::kDisconnected; }));
    // The failed attempt's last news (the stream's close after the login's
    // failure) may still be on its way to the main thread.
    waitUntil([] { return false; }, 0.3);
    settle();
    // The state is forced back to kNoNetwork and the app sent to the background. A returning
    // network must then leave the state unchanged.
    manager_->setAppWorkState(KX_IMManager::kNoNetwork);
    app_->setActive(false);
    center.post(N::kNotifyNetworkChange, 1);
    waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(manager_->appWorkState(), KX_IMManager::kNoNetwork);

    app_->setActive(true);
    center.post(N::kNotifyNetworkChange, 1);
    // In the foreground the same news starts a relogin, which moves the state off kNoNetwork
    // within five seconds.
    EXPECT_TRUE(waitUntil([&] { return manager_->appWorkState() != KX_IMManager::kNoNetwork; }, 5));
    // The attempt fails (nothing listens) before the next step.
    ASSERT_TRUE(waitUntil([&] { return manager_->appWorkState() == KX_IMManager::kDisconnected; }));
    settle();

    // Without a stored password nothing is tried. The XMPP layer is stopped
    // first, so a retry of the failed attempt cannot be mistaken for a login.
    facade_->quitLogin();
    settle();
    manager_->clearLogginUser();
    // Counts only connection attempts, because with no stored user the network's return must start
    // none.
    NotificationLog attempts({XmppImManager::kConnectingNotification});
    center.post(N::kNotifyNetworkChange, 1);
    waitUntil([] { return false; }, 0.3);
    EXPECT_EQ(attempts.count(XmppImManager::kConnectingNotification), 0u);
}

TEST_F(ImCore, TheFirstStartClearsTheCacheOnceAndTheSwitchesDefaultToOn) {
    // The first start clears the cache once and records that with the value 1. A value set
    // afterwards survives a restart, so the clearing is not repeated.
    EXPECT_EQ(settings().appObjectForKey(keys::kClearCacheCheck), 1);
    settings().setAppObject("kept", "SomeAppValue");
    restartManager();
    EXPECT_EQ(settings().appObjectForKey("SomeAppValue"), "kept");

    // The switch starts unset. Reading it reports on and writes true as its stored default.
    EXPECT_TRUE(settings().appObjectForKey(keys::kNewMsgNotify).is_null());
    EXPECT_TRUE(manager_->isNewMsgNotify());
    EXPECT_EQ(settings().appObjectForKey(keys::kNewMsgNotify), true);
    manager_->setNewMsgNotify(false);
    EXPECT_FALSE(manager_->isNewMsgNotify());
    EXPECT_TRUE(manager_->isAutoLogin());
    EXPECT_EQ(settings().appObjectForKey(keys::kAutoLogin), true);
}

TEST_F(ImCore, UnencryptedLoginIsOffUntilAllowed) {
    EXPECT_FALSE(manager_->allowUnencryptedLogin());
    manager_->setAllowUnencryptedLogin(true);
    EXPECT_TRUE(manager_->allowUnencryptedLogin());
}

TEST_F(ImCore, TheJidIsLowerCasedWhole) {
    manager_->saveUserInfoWithName("Alice", "secret");
    facade_->setDomain("Example.COM");
    // Both the user name and the domain are lower-cased, and the jid joins them as name@domain.
    EXPECT_EQ(manager_->getLastUserName(), std::optional<std::string>("alice"));
    EXPECT_EQ(manager_->getLastJid(), "alice@example.com");
}

TEST_F(ImCore, ThePasswordLivesOnlyInTheKeychain) {
    const std::string password = "pa55-w0rd-that-is-unique";
    manager_->saveUserInfoWithName("Alice", password);
    EXPECT_EQ(manager_->getLastPassword(), std::optional<std::string>(password));
    EXPECT_EQ(base::Keychain::shared().get(BuildSettings::kKeychainService, "username"),
              std::optional<std::string>("alice"));
    // npos means the password text appears nowhere in the defaults file.
    EXPECT_EQ(fileText(base::UserDefaults::standard().path()).find(password), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(base::Keychain::shared().path().c_str(), &info), 0);
    // Only the owner may read and write the keychain file; 0600 has no group or other bits.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    manager_->clearLogginUser();
    EXPECT_FALSE(manager_->getLastUserName());
    EXPECT_FALSE(manager_->getLastPassword());
}

TEST_F(ImCore, PersistentCachesComeBackAfterARestart) {
    openStoreAs("alice");
    manager_->setStickWithJid("bob@localhost", 1);
    manager_->saveChatId("CHAT-9", "cust@localhost");
    restartManager();
    // The pin and the chat id are reloaded from storage by the new manager. A jid that was never
    // pinned stays unpinned.
    EXPECT_TRUE(manager_->isStickWithJid("bob@localhost"));
    EXPECT_FALSE(manager_->isStickWithJid("carol@localhost"));
    EXPECT_EQ(manager_->getChatIdByUserId("cust@localhost"), std::optional<std::string>("CHAT-9"));
}

TEST_F(ImCore, ClearingTheCacheKeepsStickersAndColoursOnly) {
    openStoreAs("alice");
    const std::string folder = manager_->accountFolder();
    ASSERT_TRUE(std::filesystem::exists(folder + "/data.dat"));
    IMDataManager::shareInstance()->closeDataBase();
    settings().setAppObject(Value::array({"sticker"}), keys::kCollectionCacheKey);
    settings().setAppObject(Value{{"bubble", "blue"}}, keys::kChatColorInfo);
    settings().setAppObject("x", "OtherAppValue");
    settings().setUserObject("y", "SomeUserValue");

    // Only the sticker and colour values survive. Other app values, the stored login and the
    // account folder are all removed.
    manager_->clearcache();
    EXPECT_EQ(settings().appObjectForKey(keys::kCollectionCacheKey), Value::array({"sticker"}));
    EXPECT_EQ(settings().appObjectForKey(keys::kChatColorInfo), (Value{{"bubble", "blue"}}));
    EXPECT_TRUE(settings().appObjectForKey("OtherAppValue").is_null());
    EXPECT_FALSE(manager_->getLastUserName());
    EXPECT_FALSE(manager_->getLastPassword());
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Saving the login again does not bring back the user value, so user-level values were removed
    // too.
    manager_->saveUserInfoWithName("alice", "secret");
    EXPECT_TRUE(settings().userObjectForKey("SomeUserValue").is_null());
}

TEST_F(ImCore, TheGroupImageIsNineTilesWithGaps) {
    app_->addImage("default_header_2.png", 80, 80);
    manager_->setDefaultHeaderImage(nullptr);
    manager_->initGroupDefaultImage();
    auto image = std::dynamic_pointer_cast<const HeadlessApplication::Image>(manager_->groupDefaultImage());
    ASSERT_TRUE(image);
    // The 80x80 resource is drawn as nine 40x40 tiles with 1-pixel gaps. That gives 3*40 + 2*1 =
    // 122 on each side, with tiles starting at 0, 41 and 82.
    EXPECT_EQ(image->width(), 122);
    EXPECT_EQ(image->height(), 122);
    std::vector<ImApplication::Rect> expected;
    for (double y : {0, 41, 82}) {
        for (double x : {0, 41, 82}) expected.push_back({x, y, 40, 40});
    }
    EXPECT_EQ(image->tiles(), expected);
}

TEST_F(ImCore, TheShakeMovesTheWindowFortyOneTimesAndEndsAtTheOrigin) {
    app_->setRootViewOrigin({5, 5});
    manager_->shockWindow();
    // Each step drains the main queue and then advances the virtual clock by 0.02 s. Sixty steps
    // cover 1.2 s, within which all 41 moves land.
    for (int i = 0; i < 60; ++i) {
        base::MainQueue::shared()->drain();
        virtualClock_->advance(0.02);
    }
    base::MainQueue::shared()->drain();
    const auto moves = app_->rootViewMoves();
    ASSERT_EQ(moves.size(), 41u);
    // Starting from (5,5), the window alternates between an offset position, (3,7) and then (7,7),
    // and back to (5,5). After 41 moves it ends at the origin.
    EXPECT_EQ(moves[0], (ImApplication::Point{3, 7}));
    EXPECT_EQ(moves[1], (ImApplication::Point{5, 5}));
    EXPECT_EQ(moves[2], (ImApplication::Point{7, 7}));
    EXPECT_EQ(moves[3], (ImApplication::Point{5, 5}));
    EXPECT_EQ(app_->vibrations(), 4);
    EXPECT_EQ(app_->rootViewOrigin(), (ImApplication::Point{0, 0}));
}

TEST_F(ImCore, SoundsNeedTheSwitchTheForegroundAndTheResource) {
    struct Case {
        bool on, active, resource;
        size_t played;
    };
    // Each case turns off one of the three conditions. Only the case with the switch on, the app
    // active and the resource present plays anything.
    const Case cases[] = {{true, true, true, 1}, {false, true, true, 0}, {true, false, true, 0}, {true, true, false, 0}};
    for (const auto& c : cases) {
        // Each case gets its own application and manager, so no played sound or vibration carries
        // over between cases.
        auto app = std::make_shared<HeadlessApplication>(clock_);
        if (c.resource) app->setResourceFolder(home_.path() + "/Bundle");
        app->setActive(c.active);
        auto deps = deps_;
        deps.application = app;
        auto manager = KX_IMManager::create(deps);
        manager->setNewMsgNotify(c.on);
        manager->playSound();
        manager->playHongBaoSound();
        // Two sounds are requested, so a case that plays gives two sounds and two vibrations.
        EXPECT_EQ(app->playedSounds().size(), 2 * c.played);
        EXPECT_EQ(app->vibrations(), static_cast<int>(2 * c.played));
        // Each manager is shut down before the next case creates another.
        manager->shutdown();
    }
}

}  // namespace
