/*
 * Tests the favourite-sticker manager on two simulated devices. Each device has its own settings
 * file, documents folder and notification centre, and both share one cloud settings store and one
 * HTTP file server. The server's upload handler keeps each posted file so that it can be fetched
 * back at /img/<key>, unless the key is in failKeys_. Stickers are added either from a chat
 * bubble, whose picture the server already holds, or from the album, which keeps them local only.
 * The tests then compare the in-memory list, the stored list, the pushed cloud value, the files
 * under collectionResource and the requests the server recorded. Roaming and uploads run
 * asynchronously, so each check first waits with waitForTransfers.
 */
#include "input/stickers/CollectionFaceManager.h"

#include "base/UserDefaults.h"
#include "general/platform/LocalizedStrings.h"
#include "input/services/LocalCloudSettings.h"
#include "service/StandInService.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using base::Value;
using inputtest::readFile;

namespace {

// The upload endpoint: tests count requests to it and replace its handler.
constexpr const char* kUpload = "/files/file/v2/upload/img";

// One device: its own settings store, documents folder and manager; all
// devices share the cloud settings and the file server.
struct Device {
    // manager is declared last, so it is destroyed before the center, config and settings it
    // points to.
    Device(const std::string& root, std::shared_ptr<CloudSettings> cloud, std::shared_ptr<ServiceSession> session)
        : defaults(root + "/defaults.cbor"), settings(&defaults), documents(root + "/Documents")
    {
        settings.setAppObject("alice", "kLastUserId");
        config.documentsDirectory = documents;
        config.settings = &settings;
        config.session = std::move(session);
        config.cloud = std::move(cloud);
        config.center = &center;
        // Each device counts only its own centre's notifications; tests drain the main queue
        // before reading updates.
        center.addObserver(CollectionFaceManager::kCollectionEmotionUpdateHandleNotification,
                           [this](const base::Notification&) { ++updates; });
        restart();
    }
    // The old manager is destroyed before a new one is built from the same config, so the new one
    // knows only what was left in the settings file and the documents folder.
    void restart()
    {
        manager.reset();
        manager = std::make_unique<CollectionFaceManager>(config);
    }
    // imageName holds a bare file name relative to collectionResource, not a path.
    std::string file(const Value& entry) const
    {
        return readFile(documents + "/collectionResource/" + entry["imageName"].get<std::string>());
    }

    base::UserDefaults defaults;
    ZarvoUserCacheManager settings;
    std::string documents;
    base::NotificationCenter center;
    CollectionFaceManager::Config config;
    int updates = 0;
    std::unique_ptr<CollectionFaceManager> manager;
};

class StickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Work queued on the main queue by an earlier test runs now, not during this one.
        inputtest::drainMain();
        ASSERT_TRUE(service_.start());
        // Both devices share one session, user "alice" with key "k+y"; these appear as the u and k
        // query values of each upload.
        session_ = std::make_shared<inputtest::FixedSession>("alice", "k+y", service_.url("/files"));
        cloud_ = std::make_shared<LocalCloudSettings>(cloudStore_, session_);
        // The file server keeps each upload and serves it back at /img/<key>.
        service_.setHandler("POST", kUpload, [this](const RecordedRequest& request) {
            const std::string key = request.queryValue("key").value_or("");
            // A failing key is answered with ret false and nothing is served for it.
            if (failKeys_.count(key)) return StandInResponse::json(R"({"ret":false})");
            // A request without a file part serves an empty body.
            serveImage("/img/" + key, request.part("file") ? request.part("file")->data : "");
            return StandInResponse::json(Value{{"ret", true}, {"data", service_.url("/img/" + key)}}.dump());
        });
        a_ = std::make_unique<Device>(home_.path() + "/a", cloud_, session_);
        b_ = std::make_unique<Device>(home_.path() + "/b", cloud_, session_);
    }
    void TearDown() override
    {
        a_.reset();
        b_.reset();
        service_.stop();
    }

    void serveImage(const std::string& path, const std::string& bytes)
    {
        service_.setResponse("GET", path, StandInResponse::bytes(bytes, "image/png"));
    }

    // A sticker added from a chat bubble whose picture the server holds.
    void addFromBubble(Device& device, const std::string& name, const std::string& bytes, bool gif = false)
    {
        serveImage("/img/" + name, bytes);
        device.manager->saveCollectionFaceWithImageData(bytes, gif,
                                                       Value{{"httpUrl", service_.url("/img/" + name)}, {"isGif", gif}});
    }

    // The cloud store keeps alice's settings under "kCloudSettings_alice", with the sticker list
    // as a JSON string in "value". It returns null when nothing was ever pushed, so a test can
    // tell "never pushed" from an empty list.
    Value cloudValue()
    {
        const Value store = cloudStore_.appObjectForKey("kCloudSettings_alice");
        if (!store.contains(CollectionFaceManager::kCollectionCacheKey)) return nullptr;
        return Value::parse(store[CollectionFaceManager::kCollectionCacheKey]["value"].get<std::string>());
    }

    // One string per entry: its httpUrl, or "-" for a plain name or a local sticker. For example,
    // ["OLD.png", {httpUrl: u}] gives ["-", u].
    static std::vector<std::string> urls(const Value& list)
    {
        std::vector<std::string> out;
        for (const auto& e : list) out.push_back(e.is_object() && e.contains("httpUrl") ? e["httpUrl"].get<std::string>() : "-");
        return out;
    }

    void roam(Device& device)
    {
        device.manager->fetchRoamedCollectionItems();
        ASSERT_TRUE(device.manager->waitForTransfers(10));
    }

    TempHome home_;
    StandInService service_;
    // This initializer uses home_, which is declared earlier and so is built first.
    base::UserDefaults cloudDefaults_{home_.path() + "/cloud.cbor"};
    ZarvoUserCacheManager cloudStore_{&cloudDefaults_};
    std::shared_ptr<inputtest::FixedSession> session_;
    std::shared_ptr<LocalCloudSettings> cloud_;
    std::set<std::string> failKeys_;
    std::unique_ptr<Device> a_, b_;
};

TEST_F(StickerTest, BubbleStickersAreKeptPushedAndBackAfterARestart)
{
    addFromBubble(*a_, "one", "PNG-ONE");
    addFromBubble(*a_, "two", "GIF-TWO", true);
    const Value list = a_->manager->getCollectionFaceList();
    ASSERT_EQ(list.size(), 2u);
    // Names are 32 uppercase hex digits, with ".gif" added only for a GIF.
    EXPECT_TRUE(std::regex_match(list[0]["imageName"].get<std::string>(), std::regex("[0-9A-F]{32}")));
    EXPECT_TRUE(std::regex_match(list[1]["imageName"].get<std::string>(), std::regex("[0-9A-F]{32}\\.gif")));
    EXPECT_EQ(list[1]["isGif"], true);
    EXPECT_EQ(a_->file(list[0]), "PNG-ONE");
    // Bubble stickers are stored and pushed to the cloud at once, because they already have a URL.
    EXPECT_EQ(a_->settings.appObjectForKey(CollectionFaceManager::kCollectionCacheKey), list);
    EXPECT_EQ(cloudValue(), list);
    inputtest::drainMain();
    // Two additions give two announcements once the main queue has run.
    EXPECT_EQ(a_->updates, 2);

    // The same picture again: one entry stays, the update is still announced.
    addFromBubble(*a_, "one", "PNG-ONE");
    // Adding the same picture again leaves the list as it was, but the count still rises to 3.
    EXPECT_EQ(a_->manager->getCollectionFaceList(), list);
    inputtest::drainMain();
    EXPECT_EQ(a_->updates, 3);

    a_->restart();
    EXPECT_EQ(a_->manager->getCollectionFaceList(), list);
    // The count covers every request since the start, so adding from a bubble fetched nothing
    // either.
    EXPECT_EQ(service_.requests().size(), 0u) << "files present: nothing fetched";
}

TEST_F(StickerTest, OldEntriesHoldingAFullPathAreCutToTheirFileName)
{
    const Value uploaded{{"httpUrl", "http://127.0.0.1:1/9"}, {"imageName", "N9"}, {"isGif", false}};
    a_->settings.setAppObject(Value::array({"/var/old/Documents/collectionResource/ABC.gif", uploaded, "plain"}),
                              CollectionFaceManager::kCollectionCacheKey);
    // Only the full-path string is cut to its file name; the uploaded entry and the plain name
    // stay as they were.
    const Value expected = Value::array({"ABC.gif", uploaded, "plain"});
    EXPECT_EQ(a_->manager->getCollectionFaceList(), expected);
    EXPECT_EQ(a_->settings.appObjectForKey(CollectionFaceManager::kCollectionCacheKey), expected);
    // Only entries with an httpUrl reach the cloud.
    EXPECT_EQ(cloudValue(), Value::array({uploaded})) << "the rewrite is pushed";

    // The cloud store is cleared so that the next check sees only what B pushes.
    cloudStore_.removeAppObjectForKey("kCloudSettings_alice");
    b_->settings.setAppObject(Value::array({"ABC.gif", uploaded}), CollectionFaceManager::kCollectionCacheKey);
    b_->manager->getCollectionFaceList();
    EXPECT_TRUE(cloudValue().is_null()) << "nothing to rewrite, nothing pushed";
    b_->manager->waitForTransfers(10);
}

TEST_F(StickerTest, AlbumStickersAreUploadedOnlyWhenTheUserAgrees)
{
    std::vector<CollectionFaceManager::UploadQuestion> asked;
    int answer = 0;
    // The asker records each question and replies at once with answer; 0 is treated as cancel and
    // 1 as agree.
    a_->manager->setUploadAsker([&](const CollectionFaceManager::UploadQuestion& q, std::function<void(int)> reply) {
        asked.push_back(q);
        reply(answer);
    });
    a_->manager->checkForUploadLocalCollectionFace();
    EXPECT_TRUE(asked.empty()) << "nothing local, nothing asked";

    // A 1 MiB album sticker with no info stays local, without an httpUrl.
    a_->manager->saveCollectionFaceWithImageData(std::string(1024 * 1024, 'p'), false, nullptr);
    const Value local = a_->manager->getCollectionFaceList()[0];
    EXPECT_FALSE(local.contains("httpUrl"));
    EXPECT_TRUE(cloudValue().is_null()) << "local stickers never roam";
    EXPECT_TRUE(a_->manager->hasLocalCollectionFace());

    a_->manager->checkForUploadLocalCollectionFace();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, LocalizedStrings::text("common_prompt"));
    EXPECT_EQ(asked[0].message, LocalizedStrings::text("common_roaming_tips"));
    EXPECT_EQ(asked[0].cancelButton, LocalizedStrings::text("common_cancel"));
    EXPECT_EQ(asked[0].otherButton, LocalizedStrings::text("common_done_roaming"));
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    EXPECT_EQ(service_.requestCount(kUpload), 0u) << "cancelled";

    answer = 1;
    a_->manager->checkForUploadLocalCollectionFace();
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    ASSERT_EQ(service_.requestCount(kUpload), 1u);
    const RecordedRequest upload = service_.requests(kUpload)[0];
    const std::string name = local["imageName"].get<std::string>();
    // The upload names the file by its full local path; key is the bare imageName and size is 1
    // for exactly 1 MiB.
    EXPECT_EQ(upload.queryValue("name"), a_->documents + "/collectionResource/" + name);
    EXPECT_EQ(upload.queryValue("p"), "mac");
    EXPECT_EQ(upload.queryValue("u"), "alice");
    EXPECT_EQ(upload.queryValue("k"), "k+y");
    EXPECT_EQ(upload.queryValue("v"), "1.0.0");
    EXPECT_EQ(upload.queryValue("key"), name);
    EXPECT_EQ(upload.queryValue("size"), "1");
    ASSERT_TRUE(upload.part("file"));
    EXPECT_EQ(upload.part("file")->data.size(), 1024u * 1024u);

    const Value uploaded = a_->manager->getCollectionFaceList()[0];
    EXPECT_EQ(uploaded["httpUrl"], service_.url("/img/" + name));
    EXPECT_EQ(uploaded["imageName"], name);
    EXPECT_FALSE(a_->manager->hasLocalCollectionFace());
    EXPECT_EQ(a_->settings.appObjectForKey(CollectionFaceManager::kCollectionCacheKey)[0], uploaded);
    EXPECT_EQ(cloudValue(), Value::array({uploaded}));
    a_->manager->checkForUploadLocalCollectionFace();
    // asked stays at 2, so the last check asked nothing.
    EXPECT_EQ(asked.size(), 2u) << "no question once all are uploaded";
}

TEST(StickerUploadSizeTest, SizesAreWholeMebibytesRoundedUp)
{
    // Sizes round up to whole mebibytes: 1 byte gives 1, 1048577 gives 2, 0 stays 0, and 5<<20
    // (5242880) gives 5.
    const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {1, 1}, {1024 * 1024, 1}, {1024 * 1024 + 1, 2}, {5 << 20, 5}};
    for (const auto& [bytes, size] : cases) {
        EXPECT_EQ(CollectionFaceManager::uploadSizeInMegabytes(bytes), size) << bytes;
    }
}

TEST_F(StickerTest, ABatchWithAFailedUploadStoresNothingAndResultsFindTheirOwnStickers)
{
    for (const char* bytes : {"first", "second", "third"}) {
        a_->manager->saveCollectionFaceWithImageData(std::string(bytes), false, nullptr);
    }
    const Value before = a_->manager->getCollectionFaceList();
    // The second sticker's upload is made to fail.
    failKeys_.insert(before[1]["imageName"].get<std::string>());
    a_->manager->uploadLocalCollectionFace();
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    const Value after = a_->manager->getCollectionFaceList();
    // The first and third stickers get their URLs and the second stays local; the stored list
    // keeps the old entries while any sticker is still local.
    EXPECT_EQ(urls(after), (std::vector<std::string>{service_.url("/img/" + before[0]["imageName"].get<std::string>()),
                                                     "-", service_.url("/img/" + before[2]["imageName"].get<std::string>())}));
    EXPECT_EQ(a_->settings.appObjectForKey(CollectionFaceManager::kCollectionCacheKey), before)
        << "stored only once no sticker is left local";

    // A deletion while a batch runs: every result still reaches its sticker.
    failKeys_.clear();
    // The new handler ignores failKeys_, serves nothing, and answers "url-of-<key>" after 0.3 s.
    service_.setHandler("POST", kUpload, [&](const RecordedRequest& request) {
        const std::string key = request.queryValue("key").value_or("");
        StandInResponse reply = StandInResponse::json(Value{{"ret", true}, {"data", "url-of-" + key}}.dump());
        reply.delay = 0.3;
        return reply;
    });
    a_->manager->saveCollectionFaceWithImageData(std::string("fourth"), false, nullptr);
    const Value withFourth = a_->manager->getCollectionFaceList();
    a_->manager->uploadLocalCollectionFace();
    // Three requests came from the first batch, so a fourth means this batch's first upload has
    // begun.
    ASSERT_TRUE(service_.waitForRequests(kUpload, 4));  // the first upload of this batch is under way
    // Removing the first sticker shifts every later position by one while the uploads are still
    // running.
    a_->manager->delCollectionFaceArr(Value::array({withFourth[0]}));
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    // By position, the first result would have gone to the third sticker.
    auto name = [](const Value& e) { return e["imageName"].get<std::string>(); };
    // Expected: the second sticker gets its new URL, the third keeps the one from the first batch,
    // and the fourth gets its new URL.
    EXPECT_EQ(urls(a_->manager->getCollectionFaceList()),
              (std::vector<std::string>{"url-of-" + name(before[1]), service_.url("/img/" + name(before[2])),
                                        "url-of-" + name(withFourth[3])}));
}

TEST_F(StickerTest, StickersRoamToAnotherDeviceAndTheirRemovalFollows)
{
    addFromBubble(*a_, "one", "PNG-ONE");
    addFromBubble(*a_, "two", "GIF-TWO", true);
    const Value onA = a_->manager->getCollectionFaceList();

    // B keeps an older plain entry and an album sticker not uploaded yet.
    b_->settings.setAppObject(Value::array({"OLD.png"}), CollectionFaceManager::kCollectionCacheKey);
    b_->manager->saveCollectionFaceWithImageData(std::string("ALBUM"), false, nullptr);
    roam(*b_);
    Value onB = b_->manager->getCollectionFaceList();
    // B keeps its own entries first and appends the roamed ones: OLD.png, the album sticker, then
    // one and two.
    EXPECT_EQ(urls(onB), (std::vector<std::string>{"-", "-", service_.url("/img/one"), service_.url("/img/two")}));
    EXPECT_NE(onB[2]["imageName"], onA[0]["imageName"]) << "fetched into a file of B's own";
    EXPECT_EQ(b_->file(onB[2]), "PNG-ONE");
    EXPECT_EQ(b_->file(onB[3]), "GIF-TWO");
    EXPECT_EQ(onB[3]["isGif"], true);
    // Roaming records a config version above 0 for the cache key, where 0 is the default when no
    // version exists.
    EXPECT_GT(b_->settings.userObjectForKey(CollectionFaceManager::kServiceConfigVersionKey)
                  .value(CollectionFaceManager::kCollectionCacheKey, 0),
              0);

    // A removes "one": B follows, and keeps what it never uploaded.
    a_->manager->delCollectionFaceArr(Value::array({onA[0]}));
    // Deleting on A also removes the sticker's file there.
    EXPECT_FALSE(fs::exists(a_->documents + "/collectionResource/" + onA[0]["imageName"].get<std::string>()));
    roam(*b_);
    onB = b_->manager->getCollectionFaceList();
    EXPECT_EQ(urls(onB), (std::vector<std::string>{"-", "-", service_.url("/img/two")}));
    EXPECT_EQ(onB[0], "OLD.png");
    EXPECT_EQ(b_->file(onB[1]), "ALBUM");

    // A removes its last uploaded sticker: the empty list roams too.
    a_->manager->delCollectionFaceArr(Value::array({onA[1]}));
    // The empty list is pushed as an empty array, not as null.
    EXPECT_EQ(cloudValue(), Value::array());
    roam(*b_);
    EXPECT_EQ(urls(b_->manager->getCollectionFaceList()), (std::vector<std::string>{"-", "-"}));
    roam(*a_);
    // A's list is empty after roaming, so the pushed empty list brings nothing back to it.
    EXPECT_TRUE(a_->manager->getCollectionFaceList().empty()) << "nothing roams back";
}

TEST_F(StickerTest, RoamedEntriesReplaceStickersWhoseFileIsMissing)
{
    serveImage("/img/r1", "ROAMED");
    a_->settings.setAppObject(Value::array({Value{{"httpUrl", service_.url("/img/r1")}, {"imageName", "GONE.png"},
                                                  {"isGif", false}, {"note", "kept"}},
                                            "OTHER.png"}),
                              CollectionFaceManager::kCollectionCacheKey);
    // A stored entry whose file is missing is downloaded again when the list is loaded.
    const Value list = a_->manager->getCollectionFaceList();  // loading fetches the missing file
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    const Value fetched = a_->manager->getCollectionFaceList();
    ASSERT_EQ(fetched.size(), 2u);
    // The entry keeps its place and URL but gets a new file name.
    EXPECT_EQ(fetched[0]["httpUrl"], service_.url("/img/r1")) << "in place";
    EXPECT_NE(fetched[0]["imageName"], "GONE.png");
    EXPECT_EQ(a_->file(fetched[0]), "ROAMED");
    EXPECT_EQ(fetched[1], "OTHER.png");
    // Exactly one download, even though the list was read twice.
    EXPECT_EQ(service_.requestCount("/img/r1"), 1u);
}

TEST_F(StickerTest, RoamedNamesThatAreNoPlainFileNamesAreRefused)
{
    // A file outside the documents folder whose content must stay "MINE".
    inputtest::writeFile(home_.path() + "/a/evil.png", "MINE");
    serveImage("/img/e", "FROM-SERVER");
    a_->manager->updateCollectionItems(
        Value::array({Value{{"httpUrl", service_.url("/img/e")}, {"imageName", "../evil.png"}, {"isGif", false}}}));
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    const Value list = a_->manager->getCollectionFaceList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0]["imageName"], "../evil.png");
    EXPECT_EQ(a_->file(list[0]), "FROM-SERVER");
    EXPECT_EQ(readFile(home_.path() + "/a/evil.png"), "MINE");

    // getSourcePath refuses a name with a parent step and an empty name.
    EXPECT_FALSE(a_->manager->getSourcePath("../evil.png"));
    EXPECT_FALSE(a_->manager->getSourcePath(""));
    a_->manager->delCollectionFaceArr(Value::array({"../evil.png"}));
    EXPECT_EQ(readFile(home_.path() + "/a/evil.png"), "MINE");

    // A roamed value that is no list changes nothing; an error page is no picture.
    a_->manager->updateCollectionItems(std::nullopt);
    EXPECT_EQ(a_->manager->getCollectionFaceList().size(), 1u);
    // The missing picture is answered with a 404 JSON body.
    service_.setResponse("GET", "/img/missing", StandInResponse::json("{}", 404));
    a_->manager->updateCollectionItems(Value::array({list[0], Value{{"httpUrl", service_.url("/img/missing")}}}));
    ASSERT_TRUE(a_->manager->waitForTransfers(10));
    const Value after = a_->manager->getCollectionFaceList();
    ASSERT_EQ(after.size(), 2u);
    // An entry whose picture could not be fetched stays in the list, but without an imageName.
    EXPECT_FALSE(after[1].contains("imageName"));
}

}  // namespace
