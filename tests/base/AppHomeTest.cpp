/*
 * Checks where the application's folders are placed and that each is created when first asked for.
 * ScopedEnv swaps environment variables for one scope, so each test can steer how the root is
 * resolved, and TempHome supplies a scratch root that the first expectations treat as already set.
 * The tests expect the root to come from an explicit setRoot value, then an environment variable,
 * then a data folder under HOME. With no root, the folders split between the XDG data, cache and
 * configuration homes, whose top folders are kept owner-only. Calling setRoot("") is what moves a
 * test off the TempHome root.
 */
#include "base/AppHome.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

namespace fs = std::filesystem;
using base::AppHome;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is remembered before anything changes so the destructor can restore it; a null
    // value unsets the variable rather than setting it to empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the state found at construction: the saved text, or absence when there was none.
    // Nested instances destruct in reverse order, so each restores what the one before it left.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive this object; every use here
    // passes a literal.
    const char* name_;
    // Empty means the variable did not exist when this object was made.
    std::optional<std::string> old_;
};

}  // namespace

TEST(AppHomeTest, FoldersLiveUnderTheRootAndAreMadeOnFirstUse) {
    TempHome home;
    // Pairs each folder getter with the path it should have relative to the root.
    struct Case {
        std::function<std::string()> folder;
        const char* relative;
    };
    const Case cases[] = {
        {AppHome::documents, "Documents"},
        {AppHome::library, "Library"},
        {AppHome::caches, "Library/Caches"},
        {AppHome::preferences, "Library/Preferences"},
        {AppHome::tmp, "tmp"},
        {AppHome::keychainDir, "Keychain"},
    };
    for (const auto& c : cases) {
        // Each getter is expected to return the root joined to the relative path, with no trailing
        // slash.
        const std::string expected = home.path() + "/" + c.relative;
        // The folder must be absent before the first call, which shows that the getter itself
        // creates it.
        EXPECT_FALSE(fs::exists(expected)) << c.relative;
        EXPECT_EQ(c.folder(), expected);
        EXPECT_TRUE(fs::is_directory(expected)) << c.relative;
        // Removed folders come back on the next use.
        fs::remove_all(expected);
        EXPECT_EQ(c.folder(), expected);
        EXPECT_TRUE(fs::is_directory(expected)) << c.relative;
    }
    // The keychain folder is the user's alone.
    auto perms = fs::status(AppHome::keychainDir()).permissions();
    // Masking with the group and other bits leaves only what those classes may do; a 0700 folder
    // passes and a 0750 folder fails.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(AppHomeTest, RootComesFromSetRootThenEnvironmentThenHome) {
    TempHome home;
    const std::string envRoot = home.path() + "/from-env";
    const std::string userHome = home.path() + "/user";
    // Both variables are set so each step of the fallback yields a distinct expected path.
    ScopedEnv env("ZARVO_HOME", envRoot.c_str());
    ScopedEnv homeVar("HOME", userHome.c_str());

    // TempHome has already set a root, and it wins over the environment variable.
    EXPECT_EQ(AppHome::root(), home.path());
    // An empty root clears the explicit one, so resolution falls back to the environment.
    AppHome::setRoot("");
    EXPECT_EQ(AppHome::root(), envRoot);
    EXPECT_EQ(AppHome::documents(), envRoot + "/Documents");
    {
        // Without a root: the desktop's folders under the home.
        ScopedEnv noEnv("ZARVO_HOME", nullptr);
        ScopedEnv noData("XDG_DATA_HOME", nullptr);
        // With neither the root variable nor XDG_DATA_HOME set, the data home defaults to
        // HOME/.local/share.
        EXPECT_EQ(AppHome::root(), userHome + "/.local/share/zarvo");
    }
    AppHome::setRoot(home.path() + "/set/");
    // A trailing slash on the given root is dropped.
    EXPECT_EQ(AppHome::root(), home.path() + "/set");
}

// Without a root the folders follow the desktop: documents, store and
// keychain with the user's data, caches apart, settings with the
// configuration; each top folder private. Relative XDG values are ignored.
TEST(AppHomeTest, WithoutARootFoldersFollowTheDesktopConventions) {
    TempHome home;
    const std::string userHome = home.path() + "/user";
    ScopedEnv homeVar("HOME", userHome.c_str());
    ScopedEnv noEnv("ZARVO_HOME", nullptr);
    const std::string data = home.path() + "/data";
    const std::string cache = home.path() + "/cache";
    const std::string config = home.path() + "/config";
    ScopedEnv dataVar("XDG_DATA_HOME", data.c_str());
    ScopedEnv cacheVar("XDG_CACHE_HOME", cache.c_str());
    ScopedEnv configVar("XDG_CONFIG_HOME", config.c_str());
    // Clears TempHome's root so that the XDG variables decide every path.
    AppHome::setRoot("");

    struct Case {
        std::function<std::string()> folder;
        std::string expected;
    };
    const Case cases[] = {
        {AppHome::root, data + "/zarvo"},
        {AppHome::documents, data + "/zarvo/Documents"},
        {AppHome::library, data + "/zarvo/Library"},
        {AppHome::keychainDir, data + "/zarvo/Keychain"},
        {AppHome::caches, cache + "/zarvo"},
        {AppHome::tmp, cache + "/zarvo/tmp"},
        {AppHome::preferences, config + "/zarvo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.folder(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    }
    for (const std::string& top : {data + "/zarvo", cache + "/zarvo", config + "/zarvo"}) {
        // After masking with all, exactly owner_all (0700) must remain on each top folder.
        EXPECT_EQ(fs::status(top).permissions() & fs::perms::all, fs::perms::owner_all) << top;
    }
    // A folder made open by someone else is closed again on use.
    fs::permissions(cache + "/zarvo", fs::perms::all);
    // The getter repairs the mode even though the folder already exists.
    AppHome::caches();
    EXPECT_EQ(fs::status(cache + "/zarvo").permissions() & fs::perms::all, fs::perms::owner_all);

    ScopedEnv relative("XDG_CACHE_HOME", "relative/cache");
    // The relative XDG_CACHE_HOME is ignored, and caches fall back to HOME/.cache.
    EXPECT_EQ(AppHome::caches(), userHome + "/.cache/zarvo");
}
