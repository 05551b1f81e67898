// User and group cards asked of the stand-in by version, head images kept
// as 120-point thumbnails under the user's image cache (on the manager's own
// Qt picture code), the large head images, my own card and photo, and the
// user search.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/platform/QtImGraphics.h"
#include "im/service/PictureDownloadLimit.h"

#include "service/ServicePaths.h"

#include "store/StoreArchive.h"

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;

std::string pictureBytes(int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ImVCard : public ImSyncFixture {
protected:
    void SetUp() override {
        graphics_ = nullptr;  // the manager's own picture code
        ImSyncFixture::SetUp();
        signIn();
        service_.clearRequests();
    }
    std::string cacheFile(const std::string& name) const {
        return home_.path() + "/Documents/alice@localhost/imageCache/" + name;
    }
    std::string fileRoot() const { return service_.url(P::kFileRoot); }
};

TEST_F(ImVCard, CardsAreAskedByTheVersionsHeldGroupedByDomain) {
    db().bulkUpdateUserCardsV2(Value::array({Value{{"U", "bob"}, {"X", jid("bob")}, {"N", "Bob"}, {"I", "x"}, {"V", "3"}}}));
    accounts_->setCard(jid("bob"), Value{{"username", "bob"}, {"nickname", "Bobby"}, {"webname", nullptr},
                                         {"imageurl", "head/bob.png?v=4"}, {"type", "merchant"}, {"V", "4"}});
    accounts_->setCard(jid("carol"), Value{{"username", "carol"}, {"nickname", "Carol"}, {"webname", "Carol W."}});

    const auto rows = manager_->updateUserCard({jid("bob"), jid("carol"), "zed@partner.test"});
    auto asked = requestsTo(P::kGetVcardInfo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rawQuery, platformQuery());
    EXPECT_EQ(asked[0].header("Content-type"), std::optional<std::string>("application/json;"));
    Value body = json(asked[0]);
    ASSERT_EQ(body.size(), 2u);
    if (body[0]["domain"] != domain_) std::swap(body[0], body[1]);
    EXPECT_EQ(body[0], (Value{{"domain", domain_}, {"users", Value::array({Value{{"user", "bob"}, {"version", "3"}},
                                                                             Value{{"user", "carol"}, {"version", "0"}}})}}));
    EXPECT_EQ(body[1], (Value{{"domain", "partner.test"}, {"users", Value::array({Value{{"user", "zed"}, {"version", "0"}}})}}));

    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    const Value& bob = (*rows)[0];
    EXPECT_EQ(bob["U"], "bob");
    EXPECT_EQ(bob["X"], jid("bob"));
    EXPECT_EQ(bob["N"], "Bobby");  // a null web name gives way to the nickname
    EXPECT_EQ(bob["H"], "head/bob.png?v=4");
    EXPECT_EQ(bob["V"], "4");
    EXPECT_EQ(bob["type"], "merchant");
    EXPECT_EQ(StoreArchive::unarchive(bob["I"])["nickname"], "Bobby");
    EXPECT_EQ((*rows)[1]["N"], "Carol W.");
    EXPECT_EQ((*rows)[1]["V"], "0");  // a card without a version
    EXPECT_EQ(manager_->getUserInfoByUserId(jid("bob"))["LastUpdateTime"], 4);
    EXPECT_EQ(manager_->getUserInfoByUserId(jid("carol"))["Name"], "Carol W.");

    // The same versions again: nothing changed, an empty list.
    EXPECT_EQ(manager_->updateUserCard({jid("bob")}), Value::array());
    EXPECT_FALSE(manager_->updateUserCard({}));
    service_.setResponse("POST", P::kGetVcardInfo, StandInResponse::json(R"({"ret":false})"));
    EXPECT_FALSE(manager_->updateUserCardByUserVersions(Value::array({Value{{"XmppId", jid("bob")}}})));
}

TEST_F(ImVCard, ThumbnailAddressesCarryTheKeyOnlyToTheFileRoot) {
    const std::string root = fileRoot();
    const std::string key = "u=alice&k=K-1";
    const std::pair<std::string, std::string> cases[] = {
        {"head/b.png?v=1", root + "/head/b.png?v=1&w=120&h=120&" + key + "&platform=iphone&version=1.0.7"},
        {"head/b c.png", root + "/head/b%20c.png&w=120&h=120&" + key + "&platform=iphone&version=1.0.7"},
        {root + "/head/b.png", root + "/head/b.png?w=120&h=120&" + key},
        {root + "/head/b.png?v=2", root + "/head/b.png?v=2&w=120&h=120&" + key},
        {"http://elsewhere.test/b.png", "http://elsewhere.test/b.png?w=120&h=120"},
        {"https://elsewhere.test/b.png?x=1", "https://elsewhere.test/b.png?x=1&w=120&h=120"},
        {root + "other/b.png", root + "other/b.png?w=120&h=120"},
    };
    for (const auto& [h, url] : cases) EXPECT_EQ(manager_->headImageThumbnailUrl(h), std::optional<std::string>(url)) << h;
    EXPECT_FALSE(manager_->headImageThumbnailUrl(""));
}

TEST_F(ImVCard, AHeadImageFromAnotherHostGetsNoKeyAndAPictureLimit) {
    // Another host: the stand-in reached by its loopback name instead of the
    // file root's address.
    std::string outside = service_.url("/elsewhere/face.png");
    outside.replace(outside.find("127.0.0.1"), 9, "localhost");
    ASSERT_NE(outside.rfind(fileRoot(), 0), 0u);
    service_.setResponse("GET", "/elsewhere/face.png", StandInResponse::bytes(pictureBytes(60, 60), "image/png"));
    accounts_->setCard(jid("bob"), Value{{"username", "bob"}, {"imageurl", outside}, {"V", "1"}});
    ASSERT_TRUE(manager_->updateUserHeaderImageWithXmppId(jid("bob")));
    const auto asked = requestsTo("/elsewhere/face.png");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rawQuery, "w=120&h=120");
    EXPECT_FALSE(asked[0].queryValue("u"));
    EXPECT_FALSE(asked[0].queryValue("k"));

    // Past the limit the picture is refused and the old thumbnail stays.
    const std::string big = pictureBytes(400, 400);
    const size_t limit = pictureBytes(60, 60).size();
    ASSERT_GT(big.size(), limit);
    settings().setAppObject(static_cast<int64_t>(limit), PictureDownloadLimit::kSettingKey);
    service_.setResponse("GET", "/elsewhere/face.png", StandInResponse::bytes(big, "image/png"));
    accounts_->setCard(jid("bob"), Value{{"username", "bob"}, {"imageurl", outside}, {"V", "2"}});
    EXPECT_FALSE(manager_->updateUserHeaderImageWithXmppId(jid("bob")));
    EXPECT_EQ(fileBytes(cacheFile("bob@localhost.jpg")), pictureBytes(60, 60));
    // The service's own file root is not limited.
    accounts_->setFile("/file/head/big.png", big);
    accounts_->setCard(jid("carol"), Value{{"username", "carol"}, {"imageurl", "head/big.png?v=1"}, {"V", "1"}});
    EXPECT_TRUE(manager_->updateUserHeaderImageWithXmppId(jid("carol")));
    settings().removeAppObjectForKey(PictureDownloadLimit::kSettingKey);
}

TEST_F(ImVCard, HeadImagesAreStoredAsThumbnailsOf120Points) {
    const std::string small = pictureBytes(100, 80);
    const std::string large = pictureBytes(800, 400);
    accounts_->setFile("/file/head/small.png", small);
    accounts_->setFile("/file/head/large.png", large);
    accounts_->setCard(jid("bob"), Value{{"username", "bob"}, {"nickname", "Bob"}, {"imageurl", "head/small.png?v=1"}, {"V", "1"}});
    accounts_->setCard(jid("carol"), Value{{"username", "carol"}, {"nickname", "Carol"}, {"imageurl", "head/large.png?v=1"}, {"V", "1"}});

    auto bobImage = manager_->updateUserHeaderImageWithXmppId(jid("bob"));
    ASSERT_TRUE(bobImage);
    EXPECT_EQ(bobImage->width(), 100);
    EXPECT_EQ(fileBytes(cacheFile("bob@localhost.jpg")), small);  // stored byte for byte
    // Fitted into 120 x 120 points at the screen's scale, white where the
    // picture does not reach.
    const int side = static_cast<int>(120 * manager_->graphics()->screenScale());
    auto carolImage = manager_->updateUserHeaderImageWithXmppId(jid("carol"));
    ASSERT_TRUE(carolImage);
    EXPECT_EQ(carolImage->width(), side);
    const std::string fitted = fileBytes(cacheFile("carol@localhost.jpg"));
    EXPECT_EQ(fitted.substr(0, 2), std::string("\xFF\xD8", 2));  // a JPEG
    const QImage decoded = QtImGraphics::imageOf(manager_->graphics()->decode(fitted));
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.width(), side);
    EXPECT_EQ(decoded.height(), side);
    EXPECT_EQ(QColor(decoded.pixel(side / 2, 2)), QColor(Qt::white));
    EXPECT_NE(QColor(decoded.pixel(side / 2, side / 2)), QColor(Qt::white));
    EXPECT_EQ(manager_->getUserInfoByUserId(jid("carol"))["HeaderScr"], "carol@localhost.jpg");
    EXPECT_EQ(manager_->getUserHeaderImageByUserId(jid("carol"))->width(), side);
    // The thumbnail was asked with the size, the user and the key.
    const auto fetched = requestsTo("/file/head/large.png&w=120&h=120&u=alice&k=K-1&platform=iphone&version=1.0.7");
    EXPECT_TRUE(fetched.empty());
    bool asked = false;
    for (const auto& r : service_.requests()) {
        if (r.path.rfind("/file/head/large.png", 0) == 0) {
            asked = true;
            EXPECT_EQ(r.rawQuery, "v=1&w=120&h=120&u=alice&k=K-1&platform=iphone&version=1.0.7");
        }
    }
    EXPECT_TRUE(asked);

    // Unchanged card: the stored thumbnail comes back without a download.
    service_.clearRequests();
    auto again = manager_->updateUserHeaderImageWithXmppId(jid("carol"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), side);
    for (const auto& r : service_.requests()) EXPECT_NE(r.path.rfind("/file/", 0), 0u) << r.path;
}

TEST_F(ImVCard, ADownloadIsWrittenOnlyUnderAPlainNameOfTheUserAskedFor) {
    const std::pair<std::string, bool> names[] = {{"bob@localhost.jpg", true}, {"", false}, {".", false},
                                                  {"..", false}, {"a/b.jpg", false}, {"a\\b.jpg", false},
                                                  {"../x.jpg", false}};
    for (const auto& [name, safe] : names) EXPECT_EQ(KX_IMManager::isSafeFileName(name), safe) << name;

    accounts_->setFile("/file/head/p.png", pictureBytes(50, 50));
    // A jid that would climb out of the cache folder.
    accounts_->setCard("../../evil@" + domain_, Value{{"username", "../../evil"}, {"imageurl", "head/p.png?v=1"}, {"V", "1"}});
    EXPECT_FALSE(manager_->updateUserHeaderImageWithXmppId("../../evil@" + domain_));
    EXPECT_FALSE(std::filesystem::exists(home_.path() + "/Documents/evil@localhost.jpg"));

    // A reply that carries another user's card writes no image for either.
    std::ofstream(cacheFile("carol@localhost.jpg")) << "carol's own";
    service_.setResponse("POST", P::kGetVcardInfo, StandInResponse::json(Value{{"ret", true}, {"data", Value::array({
        Value{{"domain", domain_}, {"users", Value::array({Value{{"username", "carol"}, {"imageurl", "head/p.png?v=1"}, {"V", "9"}}})}}})}}.dump()));
    EXPECT_FALSE(manager_->updateUserHeaderImageWithXmppId(jid("bob")));
    EXPECT_EQ(fileBytes(cacheFile("carol@localhost.jpg")), "carol's own");
    EXPECT_FALSE(std::filesystem::exists(cacheFile("bob@localhost.jpg")));
}

TEST_F(ImVCard, MyCardSetsTheMerchantFlagAndMyHeadImage) {
    accounts_->setFile("/file/head/me.png", pictureBytes(60, 60));
    accounts_->setCard(ownJid(), Value{{"username", "alice"}, {"nickname", "Alice"}, {"type", "merchant"},
                                       {"imageurl", "head/me.png?v=2"}, {"V", "2"}});
    NotificationLog log({N::kMyHeaderImgaeUpdate});
    manager_->setIsMerchant(false);
    manager_->updateMyCard();
    EXPECT_TRUE(manager_->isMerchant());
    const Value me = manager_->getUserInfoByUserId(ownJid());
    EXPECT_EQ(me["LastUpdateTime"], 2);
    const std::string name = me["HeaderScr"];
    EXPECT_TRUE(std::filesystem::exists(cacheFile(name)));
    ASSERT_TRUE(log.waitFor(N::kMyHeaderImgaeUpdate));
    EXPECT_EQ(manager_->myHeaderImage()->width(), 60);
    EXPECT_EQ(settings().appObjectForKey("kMyHeaderImageSrc"), name);
    EXPECT_EQ(manager_->myLastHeaderImage()->width(), 60);
    EXPECT_EQ(manager_->userBigHeaderDic()["alice"], (Value{{"Version", "2"}, {"Url", "head/me.png?v=2"}}));

    // Nothing new: the flag stays and nothing is posted.
    log.clear();
    manager_->setIsMerchant(false);
    manager_->updateMyCard();
    settleAll();
    EXPECT_FALSE(manager_->isMerchant());
    EXPECT_EQ(log.count(N::kMyHeaderImgaeUpdate), 0u);
}

TEST_F(ImVCard, TheLargeHeadImageIsDownloadedOncePerVersion) {
    accounts_->setFile("/file/head/big.png", pictureBytes(640, 640));
    manager_->updateUserBigHeaderImageUrl("head/big.png?v=1", "1", "bob");
    EXPECT_EQ(manager_->getUserBigHeaderImageUrlWihtUserId("bob"),
              std::optional<std::string>(fileRoot() + "/head/big.png?v=1&user=alice&tkey=K-1&platform=iphone&version=1.0.7"));
    const auto path = manager_->getUserBigHeaderImageSrcWihtUserId("bob");
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).extension(), ".tiff");
    EXPECT_EQ(fileBytes(*path), accounts_->file("/file/head/big.png"));
    // Kept across a restart (per-user settings).
    EXPECT_EQ(settings().userObjectForKey("kUserBigHeaderDic")["bob"]["FileName"],
              std::filesystem::path(*path).filename().string());

    service_.clearRequests();
    manager_->updateUserBigHeaderImageUrl("head/big.png?v=1", "1", "bob");
    EXPECT_EQ(manager_->getUserBigHeaderImageSrcWihtUserId("bob"), path);
    EXPECT_EQ(service_.requests().size(), 0u);

    // A new version drops the old file; the next ask downloads under a new name.
    manager_->updateUserBigHeaderImageUrl("head/big.png?v=2", "2", "bob");
    EXPECT_FALSE(std::filesystem::exists(*path));
    const auto fresh = manager_->getUserBigHeaderImageSrcWihtUserId("bob");
    ASSERT_TRUE(fresh);
    EXPECT_NE(*fresh, *path);
    EXPECT_FALSE(manager_->getUserBigHeaderImageSrcWihtUserId("nobody"));
    // An absolute address elsewhere never gets the key.
    manager_->updateUserBigHeaderImageUrl("http://elsewhere.test/big.png", "1", "carol");
    EXPECT_EQ(manager_->getUserBigHeaderImageUrlWihtUserId("carol"), std::optional<std::string>("http://elsewhere.test/big.png"));
}

TEST_F(ImVCard, MyNewPhotoIsUploadedRecordedAndStoredUnlessRefused) {
    const std::string photo = pictureBytes(300, 300, "JPEG");
    db().bulkUpdateUserCardsV2(Value::array({Value{{"U", "alice"}, {"X", ownJid()}, {"N", "Alice"}, {"I", "x"}, {"V", "0"}}}));
    NotificationLog log({N::kMyHeaderImgaeUpdate});
    EXPECT_TRUE(manager_->updateMyPhoto(photo));
    const auto upload = requestsTo(P::kHeadImageUpload);
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0].rawQuery, "img=logo&user=alice&tkey=K-1");
    ASSERT_TRUE(upload[0].part("file"));
    EXPECT_EQ(upload[0].part("file")->data, photo);
    const auto recorded = requestsTo(P::kSetVcardInfo);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].rawQuery, platformQuery());
    EXPECT_EQ(json(recorded[0]), Value::array({Value{{"user", "alice"}, {"url", "head/alice-1.jpg"}}}));
    EXPECT_EQ(accounts_->card(ownJid())["imageurl"], "head/alice-1.jpg");
    const Value me = manager_->getUserInfoByUserId(ownJid());
    EXPECT_EQ(me["LastUpdateTime"], 1);
    EXPECT_EQ(fileBytes(cacheFile(me["HeaderScr"])), photo);
    ASSERT_TRUE(log.waitFor(N::kMyHeaderImgaeUpdate));

    // A service that says no is a failure: the stored photo stays.
    service_.setResponse("POST", P::kSetVcardInfo, StandInResponse::json(R"({"ret":false,"data":[{"version":"7"}]})"));
    EXPECT_FALSE(manager_->updateMyPhoto(pictureBytes(10, 10, "JPEG")));
    EXPECT_EQ(fileBytes(cacheFile(me["HeaderScr"])), photo);
    // An upload that gives no address asks nothing more.
    service_.clearRequests();
    service_.setResponse("POST", P::kHeadImageUpload, StandInResponse::bytes("", "text/plain"));
    EXPECT_FALSE(manager_->updateMyPhoto(photo));
    EXPECT_EQ(service_.requestCount(P::kSetVcardInfo), 0u);
}

TEST_F(ImVCard, GroupCardsAndTheUserSearch) {
    db().bulkinsertGroups(Value::array({Value::array({room("g1"), "g1", 0})}));
    accounts_->setGroupCard(room("g1"), Value{{"MN", room("g1")}, {"SN", "Team"}, {"MT", "Topic"}, {"VS", "5"}});
    EXPECT_TRUE(manager_->updateGroupCard({room("g1"), room("unknown")}));
    const auto asked = requestsTo(P::kGetMucVcard);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(json(asked[0]), Value::array({Value{{"domain", domain_},
                                                  {"mucs", Value::array({Value{{"muc_name", room("g1")}, {"version", "0"}}})}}}));
    const Value card = db().getGroupCardByGroupId(room("g1"));
    EXPECT_EQ(card["Name"], "Team");
    EXPECT_EQ(card["LastUpdateTime"], 5);
    // Groups the store does not know are not asked for.
    EXPECT_TRUE(manager_->updateGroupCard({room("unknown")}));
    EXPECT_EQ(json(requestsTo(P::kGetMucVcard)[1]), Value::array());
    EXPECT_FALSE(manager_->updateGroupCard({}));

    accounts_->setCard(jid("bob"), Value{{"username", "bob"}, {"nickname", "Bob & Co"}, {"V", "1"}});
    const auto found = manager_->searchVelkoUserBySearchStr("Bob & Co");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ((*found)[0]["XmppId"], jid("bob"));
    const auto search = requestsTo(P::kSearchVcard).back();
    EXPECT_EQ(search.rawQuery, "keyword=Bob%20%26%20Co&" + serverQuery());
    EXPECT_FALSE(manager_->searchVelkoUserBySearchStr(""));
}

}  // namespace
