// The organisation tree of a merchant account: fetched from the stand-in,
// flattened into the user table with department paths, cached in "os.bin"
// (and the roster in "rs.bin": DES under a key from the user name, gzipped,
// written 0600), refreshed once a day, and shown as rows that open and close.
#include "ImSyncFixture.h"

#include "im/contacts/ZarvoContactDatasourceManager.h"

#include "service/ServicePaths.h"

#include "store/ZarvoUserCacheManager.h"

#include "base/AtomicFile.h"
#include "base/DesCipher.h"
#include "base/ZlibCodec.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using base::Value;
namespace P = ServicePaths;

// Staff: alice; Sales (a, b with no name) with East (e); Support (c).
Value staffTree() {
    return Value{{"D", "Staff"},
                 {"UL", Value::array({Value{{"U", "alice"}, {"N", "Alice"}, {"W", "alice"}}})},
                 {"SD", Value::array({
                     Value{{"D", "Sales"},
                           {"UL", Value::array({Value{{"U", "a"}, {"N", "Anna"}, {"W", "anna"}},
                                                Value{{"U", "b"}, {"N", nullptr}, {"W", "Bert W."}}})},
                           {"SD", Value::array({Value{{"D", "East"},
                                                      {"UL", Value::array({Value{{"U", "e"}, {"N", ""}, {"W", "Eve"}}})},
                                                      {"SD", Value::array()}}})}},
                     Value{{"D", "Support"},
                           {"UL", Value::array({Value{{"U", "c"}, {"N", "Cleo"}, {"W", "cleo"}}})},
                           {"SD", Value::array()}},
                 })}};
}

class ImOrganization : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        accounts_->setUser("alice", Value{{"tree", staffTree()}});
        manager_->setIsMerchant(true);
    }
    std::string configFile(const std::string& name) const {
        return home_.path() + "/Documents/alice@localhost/config/" + name;
    }
    // The payload of a cache file, read as the format says.
    std::optional<std::string> payloadOf(const std::string& name, const std::string& key) const {
        std::string file;
        if (base::AtomicFile::read(configFile(name), file) != base::AtomicFile::ReadResult::Ok) return std::nullopt;
        auto cipher = base::ZlibCodec::gunzip(file);
        if (!cipher) return std::nullopt;
        return base::DesCipher::decrypt(std::string(key.data(), 8), *cipher);
    }
    size_t treeRequests() const { return service_.requestCount(P::kGetDepInfo); }
};

TEST_F(ImOrganization, TheFirstLoginFetchesFlattensAndCachesTheTree) {
    signIn();
    ASSERT_EQ(treeRequests(), 1u);
    const auto request = requestsTo(P::kGetDepInfo)[0];
    EXPECT_EQ(request.rawQuery, "p=iphone&v=1.0.7");
    EXPECT_EQ(request.header("Content-type"), std::optional<std::string>("application/x-www-form-urlencoded;"));
    EXPECT_EQ(request.body, "strid=alice&u=alice&k=K-1");

    // One user row per member, with the path of its department; "W" stands
    // in for a missing or empty name.
    const std::pair<const char*, std::pair<const char*, const char*>> users[] = {
        {"alice", {"Alice", "Staff/"}}, {"a", {"Anna", "Staff/Sales/"}}, {"b", {"Bert W.", "Staff/Sales/"}},
        {"e", {"Eve", "Staff/Sales/East/"}}, {"c", {"Cleo", "Staff/Support/"}}};
    for (const auto& [user, expected] : users) {
        const Value stored = manager_->getUserInfoByRTX(user);
        EXPECT_EQ(stored["Name"], expected.first) << user;
        EXPECT_EQ(stored["DescInfo"], expected.second) << user;
    }
    EXPECT_EQ(manager_->getFriendListDict(), (Value{{"D", "PirunStaff"}, {"SD", staffTree()["SD"]}}));

    // The cache files: owner-only, DES with the zero-filled user name, gzip.
    for (const char* name : {"os.bin", "rs.bin"}) {
        struct stat info {};
        ASSERT_EQ(::stat(configFile(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_EQ(Value::parse(payloadOf("os.bin", std::string("alice\0\0\0", 8)).value_or("null")), staffTree());
    EXPECT_EQ(payloadOf("rs.bin", std::string("alice\0\0\0", 8)), std::optional<std::string>(""));
    EXPECT_FALSE(payloadOf("os.bin", std::string("alicf\0\0\0", 8)).has_value() &&
                 Value::parse(*payloadOf("os.bin", std::string("alicf\0\0\0", 8)), nullptr, false) == staffTree());
}

TEST_F(ImOrganization, TheCachesRefreshOnceADayAndLoadTheTreeFromTheFile) {
    signIn();
    const double refreshed = settings().appObjectForKey("kGetRostListVersion").get<double>();
    EXPECT_EQ(refreshed, now());

    // A later login only loads: the root now comes from the cache file.
    manager_->quitLogin();
    settleAll();
    virtualClock_->advance(86399);
    service_.clearRequests();
    signIn();
    EXPECT_EQ(treeRequests(), 0u);
    EXPECT_EQ(manager_->getFriendListDict(), (Value{{"D", "Vuzarezodi"}, {"SD", staffTree()["SD"]}}));

    // A search one second short of a day does not refresh; at a day it does.
    manager_->checkRosterList(false);
    EXPECT_EQ(treeRequests(), 0u);
    virtualClock_->advance(1);
    manager_->checkRosterList(false);
    EXPECT_EQ(treeRequests(), 1u);
    // Skipping the refresh fetches nothing however old the caches are.
    virtualClock_->advance(3 * 86400);
    manager_->checkRosterList(true);
    EXPECT_EQ(treeRequests(), 1u);
}

TEST_F(ImOrganization, AnUnreadableCacheIsRebuiltFromItsSource) {
    signIn();
    manager_->quitLogin();
    settleAll();
    // A tree without "SD" in the file is refetched (the source sets the root);
    // an account that is no merchant has no source and no request.
    std::filesystem::remove(configFile("os.bin"));
    base::AtomicFile::write(configFile("os.bin"), "garbage", 0600);
    service_.clearRequests();
    signIn();
    EXPECT_EQ(treeRequests(), 1u);
    EXPECT_EQ(manager_->getFriendListDict()["D"], "PirunStaff");

    manager_->quitLogin();
    settleAll();
    manager_->setIsMerchant(false);
    base::AtomicFile::write(configFile("os.bin"), "garbage", 0600);
    service_.clearRequests();
    signIn();
    EXPECT_EQ(treeRequests(), 0u);
    EXPECT_TRUE(manager_->getFriendListDict().empty());
}

TEST_F(ImOrganization, TheDesKeyIsTheFirstEightBytesOfTheUserName) {
    const std::pair<std::string, std::string> keys[] = {
        {"bob", std::string("bob\0\0\0\0\0", 8)}, {"alexandria", "alexandr"}, {"", std::string(8, '\0')}};
    for (const auto& [name, key] : keys) {
        const auto cipher = KX_IMManager::DESEncrypt("[1,2,3]", name);
        ASSERT_TRUE(cipher) << name;
        EXPECT_EQ(base::DesCipher::decrypt(key, *cipher), std::optional<std::string>("[1,2,3]")) << name;
        EXPECT_EQ(KX_IMManager::DESDecrypt(*cipher, name), std::optional<std::string>("[1,2,3]")) << name;
    }
    EXPECT_FALSE(KX_IMManager::DESDecrypt("1234567", "bob"));
    EXPECT_FALSE(KX_IMManager::DESDecrypt("", "bob"));
}

class ImContactRows : public ImOrganization {
protected:
    void SetUp() override {
        ImOrganization::SetUp();
        signIn();
        rows_ = std::make_unique<ZarvoContactDatasourceManager>(manager_);
        rows_->createUnMeregeDataSource();
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& node : rows_->mergedRootBranch()) {
            out.push_back(std::string(node->isParentNode ? (node->isExpand ? "-" : "+") : "") + node->nodeName + "@" +
                          std::to_string(node->nLevel));
        }
        return out;
    }
    std::unique_ptr<ZarvoContactDatasourceManager> rows_;
};

TEST_F(ImContactRows, DepartmentsOpenAndCloseWithEverythingBelowThem) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"-PirunStaff@0", "+Sales@1", "+Support@1"}));
    rows_->expandBranchAtIndex(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"-PirunStaff@0", "-Sales@1", "Anna@2", "Bert W.@2", "+East@2",
                                                 "+Support@1"}));
    rows_->expandBranchAtIndex(4);
    EXPECT_EQ(rows_->mergedRootBranch()[5]->jid, "e@" + domain_);
    // A user row neither opens nor closes.
    rows_->expandBranchAtIndex(2);
    rows_->collapseBranchAtIndex(2);
    EXPECT_EQ(shown().size(), 7u);

    // Closing the root closes Sales and East below it; opening it again
    // shows them closed.
    rows_->collapseBranchAtIndex(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"+PirunStaff@0"}));
    rows_->expandBranchAtIndex(0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"-PirunStaff@0", "+Sales@1", "+Support@1"}));
    rows_->expandBranchAtIndex(1);
    EXPECT_EQ(shown()[4], "+East@2");
}

}  // namespace
