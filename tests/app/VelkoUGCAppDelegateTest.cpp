// The application delegate's own duties: the emoticon check after a new
// build, the daily purge of the message store, the device token, the map
// key, notification actions and opened URLs.
#include "AppTestSupport.h"

#include "app/seams/MapServices.h"
#include "app/platform/AppSettings.h"

#include "store/AppBundle.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/UserDefaults.h"
#include "base/VirtualClock.h"

namespace {

// Calls VelkoUGCAppDelegate's methods directly on app_ and checks what they leave behind: user
// defaults, ZarvoUserCacheManager's app and user objects, MapServices, and the driver's alerts.
// openStoreWithMessages opens the message database at data.dat in the test home and inserts count
// messages from bob. storedMessages reads the count back through the unread-count query. Each
// purge case empties and closes its store, so the next case opens it fresh.
class VelkoUGCAppDelegateTest : public apptest::AppScreenTest {
protected:
    ZarvoUserCacheManager& settings() { return ZarvoUserCacheManager::shareInstance(); }

    std::shared_ptr<IMDataManager> openStoreWithMessages(int count) {
        auto store = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
        // Ids M0, M1 and so on keep the messages distinct; their times are one second apart.
        for (int i = 0; i < count; ++i)
            store->insertMessageWihtMsgId("M" + std::to_string(i), std::string("bob@zarvo.local"),
                                          std::string("bob@zarvo.local"), std::string("me@zarvo.local"),
                                          std::string("hi"), 0, 1, 0, 1, 1700000000 + i, 0);
        return store;
    }
    // The inserted messages match this unread query with 16 and 1, so it gives their total.
    static int storedMessages(IMDataManager& store) { return store.getNotReaderMsgCountByDidReadState(16, 1); }
};

TEST_F(VelkoUGCAppDelegateTest, ANewBuildExaminesTheEmoticonPacksAgain) {
    struct Case {
        base::Value lastVersion;
        bool removed;
    } cases[] = {{nullptr, true}, {AppBundle::bundleVersion(), false}, {"0", true}, {"9999", true}};
    for (const auto& c : cases) {
        // The flag is set again each round, so every case starts with it present.
        base::UserDefaults::standard().setObject(VelkoUGCAppDelegate::kEmotionCheckKey, true);
        base::UserDefaults::standard().setObject(VelkoUGCAppDelegate::kLastVersionKey, c.lastVersion);
        app_->checkApplicationVersion();
        EXPECT_EQ(base::UserDefaults::standard().objectForKey(VelkoUGCAppDelegate::kEmotionCheckKey).is_null(),
                  c.removed)
            << c.lastVersion.dump();
    }
}

TEST_F(VelkoUGCAppDelegateTest, PurgeCheckWithoutAStoreChangesNothing) {
    // With no message store open, the check records no check time.
    app_->checkMessageState();
    EXPECT_TRUE(settings().appObjectForKey(VelkoUGCAppDelegate::kLastLoginTimeKey).is_null());
}

TEST_F(VelkoUGCAppDelegateTest, PurgeCheckDeletesEveryMessageOnceADayHasPassed) {
    // now comes from the virtual clock, so the day arithmetic in the cases is exact.
    const double now = clock->now();
    // With no earlier check, nothing is purged even when the history mark is old. Otherwise a
    // purge needs more than 86400 seconds since the last check, so exactly a day is not enough and
    // half a second more is. A history mark older than 86400 seconds purges even after a fresh
    // check.
    struct Case {
        const char* what;
        base::Value lastCheck;
        base::Value historyError;
        bool purged;
    } cases[] = {
        {"first check with a history mark", nullptr, static_cast<int64_t>(now - 200000), false},
        {"exactly a day", now - 86400, nullptr, false},
        {"a day and a half second", now - 86400.5, nullptr, true},
        {"old history mark, fresh check", now - 10, static_cast<int64_t>(now - 86401), true},
        {"fresh history mark", now - 10, static_cast<int64_t>(now - 100), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = openStoreWithMessages(2);
        settings().setAppObject(c.lastCheck, VelkoUGCAppDelegate::kLastLoginTimeKey);
        settings().setUserObject(c.historyError, VelkoUGCAppDelegate::kHistoryErrorKey);
        app_->checkMessageState();
        EXPECT_EQ(storedMessages(*store), c.purged ? 0 : 2);
        // Every check, purged or not, stores now as the last check time.
        EXPECT_DOUBLE_EQ(settings().appObjectForKey(VelkoUGCAppDelegate::kLastLoginTimeKey).get<double>(), now);
        // A purge also clears the history mark.
        if (c.purged) EXPECT_TRUE(settings().userObjectForKey(VelkoUGCAppDelegate::kHistoryErrorKey).is_null());
        // The store is emptied and closed so the next case inserts into an empty database.
        store->removeAllMessages();
        store->closeDataBase();
    }
}

TEST_F(VelkoUGCAppDelegateTest, DeviceTokenIsStoredAsLowerCaseHexTwoDigitsAByte) {
    // Bytes 00 ab 7f 80 ff become 00ab7f80ff: each byte is two lower-case digits with zero
    // padding, so the leading zero byte stays 00.
    app_->didRegisterForRemoteNotificationsWithDeviceToken(QByteArray::fromHex("00ab7f80ff"));
    EXPECT_EQ(settings().appObjectForKey(VelkoUGCAppDelegate::kDeviceTokenKey), "00ab7f80ff");
    // An empty token clears the value stored before.
    app_->didRegisterForRemoteNotificationsWithDeviceToken(QByteArray());
    EXPECT_TRUE(settings().appObjectForKey(VelkoUGCAppDelegate::kDeviceTokenKey).is_null());
}

TEST_F(VelkoUGCAppDelegateTest, MapKeyIsHandedOverAndAnEmptyOneIsShownFirst) {
    // A non-empty key goes to MapServices with no alert.
    AppSettings::setString(AppSettings::kMapServiceKeyKey, "K-map");
    app_->configureAPIKey();
    EXPECT_EQ(MapServices::apiKey(), "K-map");
    EXPECT_TRUE(driver.openAlerts().empty());

    // An empty key still goes to MapServices, and an alert with a single OK button appears.
    AppSettings::setString(AppSettings::kMapServiceKeyKey, "");
    app_->configureAPIKey();
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->title, "提示");
    EXPECT_EQ(driver.lastAlert()->message, "apiKey为空，请检查key是否正确设置。");
    EXPECT_EQ(driver.lastAlert()->buttons, QStringList{"OK"});
    EXPECT_EQ(MapServices::apiKey(), "");
}

TEST_F(VelkoUGCAppDelegateTest, NotificationActionsCompleteOnceAndUrlsAreAlwaysHandled) {
    // Each identifier, known or not, runs the completion exactly once.
    for (const char* identifier : {"declineAction", "answerAction", "other"}) {
        int completed = 0;
        app_->handleActionWithIdentifier(identifier, [&] { ++completed; });
        EXPECT_EQ(completed, 1) << identifier;
    }
    // handleOpenURL returns true for any URL, whether it uses the app scheme or not.
    EXPECT_TRUE(app_->handleOpenURL(QUrl("zarvo://user?id=bob@zarvo.local")));
    EXPECT_TRUE(app_->handleOpenURL(QUrl("https://example.com")));
}

}  // namespace
