// The favourite stickers roam through the IM manager's cloud settings on the
// stand-in service: a change is pushed there with the list, and a list the
// user's other device left there comes back into the sticker list, through
// the manager's fetch after login and through the sticker manager's own.
#include "input/stickers/CollectionFaceRoaming.h"

#include "input/services/IMManagerCloudSettings.h"
#include "input/services/IMManagerServiceSession.h"
#include "input/stickers/CollectionFaceManager.h"
#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"
#include "support/TempHome.h"
#include "support/TestImManager.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

namespace {

using base::Value;

class CollectionFaceRoamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inputtest::drainMain();
        ASSERT_TRUE(service_.start());
        accounts_ = std::make_unique<ServiceAccounts>(service_);
        im_ = std::make_unique<TestImManager>(service_);
        im_->signedInAs("alice", "K-1");
        CollectionFaceManager::Config config;
        config.documentsDirectory = home_.path() + "/Documents";
        config.session = std::make_shared<IMManagerServiceSession>(im_->manager());
        config.cloud = std::make_shared<IMManagerCloudSettings>(im_->manager());
        config.center = &center_;
        stickers_ = std::make_unique<CollectionFaceManager>(config);
        CollectionFaceRoaming::install(*im_->manager(), *stickers_);
    }
    void TearDown() override
    {
        im_.reset();
        stickers_.reset();
        inputtest::drainMain();
        service_.stop();
    }

    // An entry as another device pushed it, its picture on the stand-in.
    Value uploaded(const std::string& name, const std::string& bytes)
    {
        service_.setResponse("GET", "/img/" + name, StandInResponse::bytes(bytes, "image/png"));
        return Value{{"httpUrl", service_.url("/img/" + name)}, {"imageName", name + ".png"}, {"isGif", false}};
    }
    // The list the service holds for alice, and its version.
    std::pair<Value, int64_t> onService() const
    {
        const Value kept = accounts_->user("alice")["settings"][CollectionFaceManager::kCollectionCacheKey];
        if (!kept.is_object()) return {nullptr, 0};
        return {Value::parse(kept["value"].get<std::string>()), kept["version"].get<int64_t>()};
    }
    void leaveOnService(const Value& list, int64_t version)
    {
        accounts_->setUser("alice", Value{{"settings",
                                           {{CollectionFaceManager::kCollectionCacheKey,
                                             {{"value", list.dump()}, {"version", version}}}}}});
    }
    std::vector<std::string> urls()
    {
        std::vector<std::string> out;
        for (const auto& entry : stickers_->getCollectionFaceList()) out.push_back(entry.value("httpUrl", "-"));
        return out;
    }
    static std::string url(const Value& entry) { return entry["httpUrl"].get<std::string>(); }
    std::string fileOf(const std::string& address)
    {
        for (const auto& entry : stickers_->getCollectionFaceList()) {
            if (entry.value("httpUrl", "") == address) {
                return inputtest::readFile(*stickers_->getSourcePath(entry["imageName"].get<std::string>()));
            }
        }
        return {};
    }

    TempHome home_;
    StandInService service_;
    std::unique_ptr<ServiceAccounts> accounts_;
    std::unique_ptr<TestImManager> im_;
    base::NotificationCenter center_;
    std::unique_ptr<CollectionFaceManager> stickers_;
};

TEST_F(CollectionFaceRoamingTest, AChangeIsPushedToTheServiceWithTheList)
{
    const Value one = uploaded("one", "PNG-ONE");
    stickers_->saveCollectionFaceWithImageData("PNG-ONE", false, Value{{"httpUrl", one["httpUrl"]}});

    const auto pushes = service_.requests(ServicePaths::kSetPerson);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].queryValue("u"), "alice");
    EXPECT_EQ(pushes[0].queryValue("k"), "K-1");
    const auto [list, version] = onService();
    ASSERT_EQ(list.size(), 1u) << list.dump();
    EXPECT_EQ(list[0]["httpUrl"], one["httpUrl"]);
    EXPECT_EQ(version, 1);
    // The manager keeps the version the service gave the push.
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().userObjectForKey("kServiceConfigVersion")
                  [CollectionFaceManager::kCollectionCacheKey],
              1);
}

// The manager's fetch after login hands the roamed list to the stickers,
// which take in the new entry, fetch its picture and push the merged list
// back (the fetch's versions are stored by then).
TEST_F(CollectionFaceRoamingTest, TheManagersFetchBringsTheRoamedListIntoTheStickers)
{
    const Value one = uploaded("one", "PNG-ONE");
    stickers_->saveCollectionFaceWithImageData("PNG-ONE", false, Value{{"httpUrl", one["httpUrl"]}});
    const Value two = uploaded("two", "PNG-TWO");
    leaveOnService(Value::array({one, two}), 5);

    im_->manager()->updateUserServiceConfig();
    ASSERT_TRUE(stickers_->waitForTransfers(10));
    EXPECT_EQ(urls(), (std::vector<std::string>{url(one), url(two)}));
    EXPECT_EQ(fileOf(url(two)), "PNG-TWO");
    const auto [list, version] = onService();
    EXPECT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(version, 6);

    // A value that is no list changes nothing.
    accounts_->setUser("alice", Value{{"settings",
                                       {{CollectionFaceManager::kCollectionCacheKey,
                                         {{"value", "not json"}, {"version", 7}}}}}});
    im_->manager()->updateUserServiceConfig();
    EXPECT_EQ(urls().size(), 2u);
}

TEST_F(CollectionFaceRoamingTest, TheStickersOwnFetchAsksFromTheKnownVersion)
{
    const Value one = uploaded("one", "PNG-ONE");
    const Value two = uploaded("two", "PNG-TWO");
    leaveOnService(Value::array({one, two}), 3);
    stickers_->fetchRoamedCollectionItems();
    ASSERT_TRUE(stickers_->waitForTransfers(10));
    EXPECT_EQ(urls(), (std::vector<std::string>{url(one), url(two)}));

    // The other device removed "one". The merged list went back as version
    // 4, which this device knows now.
    leaveOnService(Value::array({two}), 5);
    service_.clearRequests();
    stickers_->fetchRoamedCollectionItems();
    const auto asked = service_.requests(ServicePaths::kGetPerson);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(Value::parse(asked[0].body)[0]["version"], "4");
    EXPECT_EQ(urls(), (std::vector<std::string>{url(two)}));
    EXPECT_EQ(fileOf(url(two)), "PNG-TWO");
}

}  // namespace
