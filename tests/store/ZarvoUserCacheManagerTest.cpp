/*
 * Tests ZarvoUserCacheManager, which stores app-scope and user-scope values in the standard
 * UserDefaults. The manager records every key it hands out in an index array: kAppCacheKey for the
 * app scope and kUserCacheKey_ plus the scope for the user scope. A user key is stored as the key
 * plus "_" plus a scope. That scope is the lowercased last login name, kept as the app object
 * kLastUserId, or the name from an installed LastUserNameSource, or "(null)" when neither gives a
 * name. Each clear call removes only the keys listed in its own scope's index.
 */
#include "store/LastUserNameSource.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/UserDefaults.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

    // The index as stored, sorted (its order is not part of the contract).
    std::vector<std::string> index(const std::string& indexKey)
    {
        std::vector<std::string> keys;
        base::Value stored = defaults().objectForKey(indexKey);
        if (stored.is_array()) {
            for (const auto& entry : stored) {
                keys.push_back(entry.get<std::string>());
            }
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // Logging in here only means writing the name as the app object kLastUserId, which sets the
    // user scope for later calls.
    void login(const std::string& name) { cache_.setAppObject(name, "kLastUserId"); }

    TempHome home_;
    ZarvoUserCacheManager cache_;
};

using Keys = std::vector<std::string>;

TEST_F(SettingsStoreTest, IndexListsEveryKeyHandedOutOnce)
{
    // A read of a key never written lists it all the same.
    EXPECT_TRUE(cache_.appObjectForKey("never").is_null());
    // The key was only read, yet it is now listed.
    EXPECT_EQ(index("kAppCacheKey"), Keys{"never"});

    cache_.setAppObject("v1", "twice");
    cache_.setAppObject("v2", "twice");
    EXPECT_EQ(cache_.appObjectForKey("twice"), "v2");
    EXPECT_EQ(index("kAppCacheKey"), (Keys{"never", "twice"}));

    // Writing nothing removes the value but keeps the listing.
    cache_.setAppObject(nullptr, "twice");
    // Writing nullptr deletes the stored value while its index entry stays.
    EXPECT_FALSE(defaults().hasKey("twice"));
    EXPECT_TRUE(cache_.appObjectForKey("twice").is_null());
    EXPECT_EQ(index("kAppCacheKey"), (Keys{"never", "twice"}));

    // Removing takes value and listing away, also for a key never written.
    cache_.setAppObject(1, "gone");
    cache_.removeAppObjectForKey("gone");
    cache_.removeAppObjectForKey("unknown");
    EXPECT_FALSE(defaults().hasKey("gone"));
    EXPECT_EQ(index("kAppCacheKey"), (Keys{"never", "twice"}));

    // No key, no effect.
    cache_.setAppObject("x", "");
    EXPECT_TRUE(cache_.appObjectForKey("").is_null());
    EXPECT_EQ(index("kAppCacheKey"), (Keys{"never", "twice"}));
}

TEST_F(SettingsStoreTest, ValuesComeBackUnchangedAfterRestart)
{
    const std::vector<std::pair<std::string, base::Value>> values = {
        {"text", "héllo"},
        {"integer", int64_t{1} << 40},
        {"real", 2.5},
        {"flag", true},
        {"list", base::Value::array({1, "two", false})},
        {"dictionary", base::Value{{"a", 1}, {"b", {{"c", "d"}}}}},
        {"bytes", base::Value::binary({0x00, 0xff, 0x10})},
    };
    login("Carol");
    for (const auto& [key, value] : values) {
        cache_.setAppObject(value, key);
        cache_.setUserObject(value, key);
    }

    // After the defaults are reset, a new manager must read back each value with its type intact,
    // for example 1 << 40 as an integer and the bytes as binary.
    base::UserDefaults::resetStandard();  // as after a restart
    ZarvoUserCacheManager restarted;
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(restarted.appObjectForKey(key), value);
        EXPECT_EQ(restarted.userObjectForKey(key), value);
    }
}

TEST_F(SettingsStoreTest, UserScopeBeforeAnyLoginIsTheNullScope)
{
    EXPECT_EQ(LastUserNameSource::readAppScope(cache_), std::nullopt);
    cache_.setUserObject("v", "x");
    // Before any login, the user scope is the literal text "(null)", so the stored key is
    // "x_(null)".
    EXPECT_EQ(defaults().objectForKey("x_(null)"), "v");
    EXPECT_EQ(index("kUserCacheKey_(null)"), Keys{"x_(null)"});
    EXPECT_EQ(cache_.userObjectForKey("x"), "v");
}

TEST_F(SettingsStoreTest, UserScopeFollowsTheLastLoginNameInLowerCase)
{
    login("Alice");
    cache_.setUserObject(14, "font");
    EXPECT_EQ(defaults().objectForKey("font_alice"), 14);
    EXPECT_EQ(index("kUserCacheKey_alice"), Keys{"font_alice"});

    login("bob");
    EXPECT_TRUE(cache_.userObjectForKey("font").is_null());
    // Reading a missing key for bob still lists font_bob, just as app-scope reads list their keys.
    EXPECT_EQ(index("kUserCacheKey_bob"), Keys{"font_bob"});

    login("ALICE");
    // "ALICE" is lowercased to the alice scope, so the value written under "Alice" is found.
    EXPECT_EQ(cache_.userObjectForKey("font"), 14);
    cache_.removeUserObjectForKey("font");
    EXPECT_FALSE(defaults().hasKey("font_alice"));
    EXPECT_EQ(index("kUserCacheKey_alice"), Keys{});
}

TEST_F(SettingsStoreTest, LoginNamesBeyondAsciiAreLowerCasedToo)
{
    login("ÄLICE");
    cache_.setUserObject(14, "font");
    // Lowercasing also covers letters beyond ASCII, such as Ä and Ё.
    EXPECT_EQ(defaults().objectForKey("font_älice"), 14);
    EXPECT_EQ(LastUserNameSource::readAppScope(cache_), std::optional<std::string>("älice"));
    login("Älice");
    EXPECT_EQ(cache_.userObjectForKey("font"), 14);
    login("ПЁТР");
    cache_.setUserObject(12, "font");
    EXPECT_EQ(defaults().objectForKey("font_пётр"), 12);
}

TEST_F(SettingsStoreTest, ClearingOneScopeLeavesTheOther)
{
    // This key is written straight into the defaults and never listed, so clearAppCache must leave
    // it alone.
    defaults().setObject("dbVersion", 7);  // written around the store
    login("alice");
    cache_.setAppObject("nav", "NavConfig");
    cache_.setUserObject("blue", "colour");

    cache_.clearUserCache();
    EXPECT_FALSE(defaults().hasKey("colour_alice"));
    EXPECT_FALSE(defaults().hasKey("kUserCacheKey_alice"));
    EXPECT_EQ(cache_.appObjectForKey("NavConfig"), "nav");
    // kLastUserId is an app-scope object, so clearing the user scope keeps the login name.
    EXPECT_EQ(cache_.appObjectForKey("kLastUserId"), "alice");

    cache_.setUserObject("red", "colour");
    cache_.clearAppCache();
    EXPECT_FALSE(defaults().hasKey("NavConfig"));
    // Clearing the app scope removes the login name, so the user scope falls back to "(null)".
    EXPECT_FALSE(defaults().hasKey("kLastUserId"));
    EXPECT_FALSE(defaults().hasKey("kAppCacheKey"));
    EXPECT_EQ(defaults().objectForKey("dbVersion"), 7);
    EXPECT_EQ(defaults().objectForKey("colour_alice"), "red");

    // With the login name gone, the user clear works on the "(null)" scope.
    cache_.setUserObject("green", "colour");
    EXPECT_EQ(defaults().objectForKey("colour_(null)"), "green");
    cache_.clearUserCache();
    EXPECT_FALSE(defaults().hasKey("colour_(null)"));
    EXPECT_EQ(defaults().objectForKey("colour_alice"), "red");
    // The "(null)" clear did not touch alice's values or alice's index.
    EXPECT_EQ(index("kUserCacheKey_alice"), Keys{"colour_alice"});
}

TEST_F(SettingsStoreTest, AnInstalledSourceNamesTheUser)
{
    struct FixedName : LastUserNameSource {
        // An installed source takes precedence over kLastUserId, and passing nullptr goes back to
        // the stored login name.
        std::optional<std::string> getLastUserName() override { return "dave"; }
    };
    login("alice");
    cache_.setLastUserNameSource(std::make_shared<FixedName>());
    cache_.setUserObject(1, "k");
    EXPECT_EQ(defaults().objectForKey("k_dave"), 1);

    cache_.setLastUserNameSource(nullptr);
    cache_.setUserObject(2, "k");
    EXPECT_EQ(defaults().objectForKey("k_alice"), 2);
}

TEST_F(SettingsStoreTest, ConcurrentWritersLoseNoIndexEntry)
{
    constexpr int kThreads = 4;
    constexpr int kKeysEach = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            ZarvoUserCacheManager& shared = ZarvoUserCacheManager::shareInstance();
            for (int i = 0; i < kKeysEach; ++i) {
                // All four threads write through the shared instance, and the test expects one
                // index entry for each of the 40 distinct keys.
                shared.setAppObject(i, "t" + std::to_string(t) + "_" + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(index("kAppCacheKey").size(), static_cast<size_t>(kThreads * kKeysEach));
    cache_.clearAppCache();
    // This instance clears keys written through the shared instance, so both work on the same
    // defaults. An empty dictionary then shows that nothing else was stored in this home.
    EXPECT_EQ(defaults().dictionaryRepresentation().size(), 0u);
}

}  // namespace
