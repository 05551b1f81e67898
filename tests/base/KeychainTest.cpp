/*
 * Checks that the shared keychain keeps string items per (service, key) in one file that a fresh
 * instance on the same path can read back. It also checks that the file is created with mode 0600
 * whatever the umask or a stale temp file, that it outlives removal of the documents, library and
 * tmp folders, and that an unreadable file reads as empty with a warning. Each test runs with its
 * own TempHome member.
 */
#include "base/Keychain.h"

#include "base/AppHome.h"
#include "base/Logger.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using base::AppHome;
using base::Keychain;

namespace {

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
// A failed stat yields 0, so a missing file fails the 0600 comparison.
mode_t fileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

class KeychainTest : public ::testing::Test {
protected:
    // The corrupt-file test installs a sink that captures a local counter by reference, so it is
    // cleared before that local goes away.
    void TearDown() override { base::Logger::shared().setSink(nullptr); }
    TempHome home_;
};

TEST_F(KeychainTest, ItemsAreKeptByServiceAndKey) {
    Keychain& k = Keychain::shared();
    EXPECT_EQ(k.path(), AppHome::keychainDir() + "/keychain");
    EXPECT_FALSE(k.get("svc", "username").has_value());

    EXPECT_TRUE(k.set("svc", "username", "alice"));
    EXPECT_TRUE(k.set("svc", "deviceIdentifier", "ID-1"));
    EXPECT_TRUE(k.set("other", "username", "bob"));
    EXPECT_TRUE(k.set("svc", "username", "carol"));  // replaces
    EXPECT_TRUE(k.set("svc", "empty", ""));

    // A second instance on the same path has only the file to read from, so these checks show
    // every set reached disk.
    Keychain reopened(k.path());
    EXPECT_EQ(reopened.get("svc", "username"), "carol");
    EXPECT_EQ(reopened.get("svc", "deviceIdentifier"), "ID-1");
    EXPECT_EQ(reopened.get("other", "username"), "bob");
    // An empty value comes back as a present empty string, unlike the nullopt of a missing item.
    EXPECT_EQ(reopened.get("svc", "empty"), "");

    EXPECT_TRUE(reopened.remove("svc", "username"));
    EXPECT_FALSE(reopened.remove("svc", "username"));
    // The removal was made through another instance, yet the shared instance is expected to see it
    // gone.
    EXPECT_FALSE(k.get("svc", "username").has_value());
    EXPECT_EQ(k.get("other", "username"), "bob");
}

TEST_F(KeychainTest, FileIsPrivateFromTheStart) {
    const std::string path = Keychain::shared().path();
    // A leftover temporary file with a wide mode must not lend it its mode,
    // and neither may a permissive umask.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path + ".tmp") << "stale";
    ::chmod((path + ".tmp").c_str(), 0644);
    // With umask 0 nothing is masked off, so only a mode the keychain sets itself can give 0600.
    mode_t old = ::umask(0);
    bool stored = Keychain::shared().set("svc", "username", "alice");
    ::umask(old);
    ASSERT_TRUE(stored);
    EXPECT_EQ(fileMode(path), mode_t(0600));
    // The stale temp file must not survive the write.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(KeychainTest, SurvivesRemovalOfTheDataFolders) {
    ASSERT_TRUE(Keychain::shared().set("svc", "deviceIdentifier", "ID-1"));
    for (const auto& dir : {AppHome::documents(), AppHome::library(), AppHome::tmp()})
        fs::remove_all(dir);
    // The next shared() builds a new instance, which must find the item although the three folders
    // are gone.
    Keychain::resetShared();
    EXPECT_EQ(Keychain::shared().get("svc", "deviceIdentifier"), "ID-1");
}

TEST_F(KeychainTest, CorruptFileReadsAsNoItems) {
    int logged = 0;
    base::Logger::shared().setSink([&](base::LogLevel level, const std::string&) {
        if (level >= base::LogLevel::Warn) ++logged;
    });
    const std::string path = Keychain::shared().path();
    // These bytes are meant not to parse as a keychain.
    std::ofstream(path, std::ios::binary) << "\xFF\x00 junk";
    EXPECT_FALSE(Keychain::shared().get("svc", "username").has_value());
    EXPECT_GE(logged, 1);
    EXPECT_TRUE(Keychain::shared().set("svc", "username", "alice"));
    // The set replaces the corrupt content with a file a new instance can parse.
    EXPECT_EQ(Keychain(path).get("svc", "username"), "alice");
}

}  // namespace
