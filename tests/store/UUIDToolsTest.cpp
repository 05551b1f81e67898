/*
 * Tests UUIDTools and AppInfo: fresh identifiers in a 32-digit uppercase form and in canonical
 * version-4 form, plus a device identifier that is kept in the shared keychain. The device
 * identifier must match AppInfo::appAID, and it must survive deleted app folders, reset defaults
 * and a reset keychain. It must also come out as one value when several threads ask for it first.
 * The keychain file may carry no group or other permission bits, and the last login name is
 * stored, read back and removed through the same keychain. The MAC address, where the machine has
 * one, keeps one stable form.
 */
#include "store/AppInfo.h"
#include "store/UUIDTools.h"

#include "base/AppHome.h"
#include "base/Keychain.h"
#include "base/UserDefaults.h"
#include "store/BuildSettings.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <thread>
#include <vector>

namespace {

// gtest builds a new fixture for every test, so each test gets its own TempHome, created before
// the test body runs and destroyed after it.
class DeviceIdentityTest : public ::testing::Test {
protected:
    TempHome home_;
};

TEST_F(DeviceIdentityTest, IdentifierShapes)
{
    const std::regex compact("^[0-9A-F]{32}$");
    // The third group must start with 4 and the fourth with 8, 9, A or B, which is the version-4
    // layout with its variant bits.
    const std::regex canonical("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string id = UUIDTools::UUID();
        EXPECT_TRUE(std::regex_match(id, compact)) << id;
        seen.insert(id);
        std::string original = UUIDTools::OriginalUUID();
        EXPECT_TRUE(std::regex_match(original, canonical)) << original;
    }
    // Fifty calls must give fifty distinct compact identifiers; a single repeat would shrink the
    // set.
    EXPECT_EQ(seen.size(), 50u);
}

TEST_F(DeviceIdentityTest, DeviceIdentifierOutlivesRestartsAndRemovedFiles)
{
    std::string id = UUIDTools::deviceUUID();
    EXPECT_TRUE(std::regex_match(id, std::regex("^[0-9A-F]{32}$"))) << id;
    EXPECT_EQ(UUIDTools::deviceUUID(), id);
    // The value lives under the keychain service from BuildSettings with the account
    // "deviceIdentifier", so the keychain and deviceUUID must agree.
    EXPECT_EQ(base::Keychain::shared().get(BuildSettings::kKeychainService, "deviceIdentifier"), id);
    EXPECT_EQ(AppInfo::appAID(), id);

    // A restart after the application's files were removed.
    for (const auto& folder : {base::AppHome::documents(), base::AppHome::library(), base::AppHome::tmp()}) {
        std::filesystem::remove_all(folder);
    }
    // Both resets drop the in-memory state, so the next deviceUUID call has to read the identifier
    // back from storage that lies outside the three removed folders.
    base::UserDefaults::resetStandard();
    base::Keychain::resetShared();
    EXPECT_EQ(UUIDTools::deviceUUID(), id);
}

TEST_F(DeviceIdentityTest, KeychainFileIsPrivate)
{
    UUIDTools::deviceUUID();
    // Storing a user name makes sure the keychain file has been written before its mode is
    // checked.
    ASSERT_TRUE(UUIDTools::setUserName(std::string("alice")));
    struct stat info {};
    ASSERT_EQ(::stat(base::Keychain::shared().path().c_str(), &info), 0);
    // Masking with 077 keeps only the group and other permission bits, and every one of them must
    // be clear.
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
}

TEST_F(DeviceIdentityTest, FirstCallsOnManyThreadsAgreeOnOneIdentifier)
{
    std::vector<std::string> ids(6);
    std::vector<std::thread> threads;
    for (auto& id : ids) {
        // Each thread writes only its own slot in ids, and the vector is sized up front, so no
        // slot moves while the threads run.
        threads.emplace_back([&id] { id = UUIDTools::deviceUUID(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // A set of size one means every racing first call returned the same identifier. The later call
    // must then return that same value.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_EQ(UUIDTools::deviceUUID(), ids.front());
}

TEST_F(DeviceIdentityTest, LastUserNameIsStoredOrRemoved)
{
    // No name has been stored yet in this fresh home, so the lookup gives no value rather than an
    // empty string.
    EXPECT_EQ(UUIDTools::loginUserName(), std::nullopt);
    EXPECT_TRUE(UUIDTools::setUserName(std::string("alice")));
    EXPECT_EQ(UUIDTools::loginUserName(), "alice");
    base::Keychain::resetShared();
    // After a keychain reset the name still comes back, so it was persisted and not only cached.
    EXPECT_EQ(UUIDTools::loginUserName(), "alice");

    // An empty string removes the stored name in the same way std::nullopt does.
    UUIDTools::setUserName(std::string(""));
    EXPECT_EQ(UUIDTools::loginUserName(), std::nullopt);
    UUIDTools::setUserName(std::string("bob"));
    UUIDTools::setUserName(std::nullopt);
    EXPECT_EQ(UUIDTools::loginUserName(), std::nullopt);
}

TEST_F(DeviceIdentityTest, DeviceNameAndLinkAddress)
{
    // The device name is the fixed text "UIDevice".
    EXPECT_EQ(AppInfo::deviceName(), "UIDevice");
    // A machine may have no hardware address at all; when it has one, it
    // keeps the six-byte form and stays the same.
    std::optional<std::string> address = AppInfo::macAddress();
    if (address) {
        // The address must be six uppercase hex pairs joined by colons. A second call and the
        // instance's stored copy must both equal the first result.
        EXPECT_TRUE(std::regex_match(*address, std::regex("^([0-9A-F]{2}:){5}[0-9A-F]{2}$"))) << *address;
        EXPECT_EQ(AppInfo::macAddress(), address);
        EXPECT_EQ(AppInfo::getInstance().storedMacAddress(), address);
    }
}

}  // namespace
