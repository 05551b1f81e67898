/*
 * Tests how EmotionManager answers shortcut, record and thumbnail queries once two downloaded
 * packs that share a shortcut are installed. The fixture downloads both packs through the test
 * endpoints and then clears the request log, so each test can count only the requests its own
 * lookups cause. A shortcut is looked up in a pack's record first, then among single images in the
 * pack folder. Without a pack id, display order decides, and the catalogue is fetched in the
 * background. After a failed fetch, a virtual clock shows how long the manager waits before trying
 * again.
 */
#include "EmotionTestFixture.h"

#include "base/VirtualClock.h"
#include "qtsupport/ScreenDriver.h"
#include "service/StandInResponse.h"

#include <filesystem>

namespace fs = std::filesystem;
using inputtest::EmotionTest;

namespace {

class EmotionLookupTest : public EmotionTest {
protected:
    void SetUp() override
    {
        EmotionTest::SetUp();
        // Borrowed from the base fixture's startedManager(); the pointer stays valid for the life
        // of that fixture.
        manager_ = &startedManager();
        // Two packs that share the shortcut "/same"; "pa" is displayed first.
        endpoints_.addPack("pa", "A", packArchive("pa", "A", {{"/same", "甲", "s1.png"}, {"/a", "乙", "a.png"}}));
        endpoints_.addPack("pb", "B", packArchive("pb", "B", {{"/same", "丙", "s2.png"}}));
        // get() waits for each download to finish, so both packs have records before any test runs
        // a lookup.
        ASSERT_TRUE(manager_->downloadEmotionForPkId("pa", "pa").get());
        ASSERT_TRUE(manager_->downloadEmotionForPkId("pb", "pb").get());
        // Without this, the download traffic would be counted by the tests that expect lookups to
        // make no requests.
        service_.clearRequests();
    }

    EmotionManager* manager_ = nullptr;
};

TEST_F(EmotionLookupTest, AShortcutFindsItsImageFileInTheRecordThenAmongSingleImages)
{
    const std::string folder = resourceFolder();
    // Known to the record: answered even when the file was deleted.
    fs::remove(folder + "/pa/pa/a.png");
    // The answer comes from the record's shortcut-to-path table; the file on disk is not checked.
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/a", "pa"), folder + "/pa/pa/a.png");
    // Not in the record, but fetched earlier as a single image.
    inputtest::writeFile(folder + "/pa/xy.png", "png");
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/xy", "pa"), folder + "/pa/xy.png");
    // An unknown shortcut gives an empty optional, not an empty string.
    EXPECT_FALSE(manager_->getEmotionImagePathForShortCut("/zz", "pa"));
    // A shortcut that contains parent steps is refused instead of being resolved into another
    // pack's folder.
    EXPECT_FALSE(manager_->getEmotionImagePathForShortCut("/../../EmojiOne", "pa")) << "not a plain name";
    // Without a pack id the earlier displayed pack wins.
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/same", std::nullopt), folder + "/pa/pa/s1.png");
    // An empty pack id is handled the same way as no pack id.
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/same", ""), folder + "/pa/pa/s1.png");
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/same", "pb"), folder + "/pb/pb/s2.png");
    EXPECT_EQ(service_.requests().size(), 0u) << "all answered from the records";
}

TEST_F(EmotionLookupTest, WithoutAPackIdTheCatalogueAndLooseImagesAreTriedLast)
{
    const std::string folder = resourceFolder();
    // Pack "pc" is only listed in the catalogue; its archive is never unpacked, so its folder can
    // hold only the single image written below.
    endpoints_.addPack("pc", "C", "zip");
    // The catalogue is fetched once, in the background: the lookup does not wait.
    EXPECT_FALSE(manager_->getEmotionImagePathForShortCut("/nowhere", std::nullopt));
    // The first miss returns at once; these two waits let the background catalogue fetch and its
    // transfers finish before the next lookup.
    ASSERT_TRUE(service_.waitForRequests("/get_emotions.php", 1));
    ASSERT_TRUE(manager_->waitForTransfers(10));
    EXPECT_FALSE(manager_->getEmotionImagePathForShortCut("/nowhere", std::nullopt));
    // The second miss after the fetch did not start another catalogue request.
    EXPECT_EQ(service_.requestCount("/get_emotions.php"), 1u);

    inputtest::writeFile(folder + "/noPkId/loose.png", "png");
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/loose", std::nullopt), folder + "/noPkId/loose.png");
    inputtest::writeFile(folder + "/pc/loose.png", "png");
    EXPECT_EQ(manager_->getEmotionImagePathForShortCut("/loose", std::nullopt), folder + "/pc/loose.png")
        << "a catalogue pack's single image comes before the loose one";
}

TEST_F(EmotionLookupTest, OfflineAnUnknownEmoticonAsksForTheCatalogueOnlyOnceInAWhile)
{
    // A 503 makes every catalogue fetch fail.
    service_.setResponse("GET", "/get_emotions.php", StandInResponse::json("{}", 503));
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(manager_->getEmotionImagePathForShortCut("/unknown", std::nullopt));
        ASSERT_TRUE(service_.waitForRequests("/get_emotions.php", 1));
        ASSERT_TRUE(manager_->waitForTransfers(10));
    }
    // Five misses in a row, yet only the first one reached the service.
    EXPECT_EQ(service_.requestCount("/get_emotions.php"), 1u) << "the failure is remembered";
    // Moving the clock just past kCatalogueRetryDelay allows the next miss to try the fetch again.
    qttest::virtualClock()->advance(EmotionManager::kCatalogueRetryDelay + 1);
    EXPECT_FALSE(manager_->getEmotionImagePathForShortCut("/unknown", std::nullopt));
    ASSERT_TRUE(service_.waitForRequests("/get_emotions.php", 2));
    ASSERT_TRUE(manager_->waitForTransfers(10));
    EXPECT_EQ(service_.requestCount("/get_emotions.php"), 2u);
}

TEST_F(EmotionLookupTest, RecordQueriesAnswerFromTheRecordsOrNothing)
{
    // The cover is the image of the first face in pa's index, s1.png.
    EXPECT_EQ(manager_->getEmotionPackageCoverImagePathForPackageId("pa"), resourceFolder() + "/pa/pa/s1.png");
    EXPECT_FALSE(manager_->getEmotionPackageCoverImagePathForPackageId("unknown"));
    EXPECT_FALSE(manager_->isEmotionPackageSupportGraphicMixedForPackageId("pa"));
    EXPECT_TRUE(manager_->getEmotionPackageVersionForPackageId("pa").is_null());
    EXPECT_TRUE(manager_->getEmotionImagePathListForPackageId("unknown").empty());
    // Tip-name lookup is scoped to the pack: that tip belongs to pb, not to pa.
    EXPECT_FALSE(manager_->getEmotionShortCutForTipName("丙", "pa"));
    EXPECT_EQ(manager_->getEmotionShortCutForTipName("丙", "pb"), "/same");
    // The set tables of this run: the last parse under set 3 was "pb".
    EXPECT_EQ(manager_->getEmotionNameForKey("/same"), "丙");
    EXPECT_EQ(manager_->getEmotionNameForShortCutStr("pb/pb/s2.png"), "丙");
    EXPECT_EQ(manager_->getEmotionDictValueForKey("/same"), "pb/pb/s2.png");
    EXPECT_FALSE(manager_->getEmotionNameForKey("/a")) << "pa's tables were replaced by pb's";
}

TEST_F(EmotionLookupTest, ThumbnailsAreDrawnOncePerPathTextAtTheScreensScale)
{
    const std::string path = resourceFolder() + "/EmojiOne/EmojiOne/e_1f642@2x.png";
    const QImage first = manager_->getEmotionThumbIconWithImageStr(path, QSizeF(24, 24));
    ASSERT_FALSE(first.isNull());
    // A 24×24 logical size at screen scale 2 is drawn as 48×48 pixels with a device pixel ratio of
    // 2.
    EXPECT_EQ(first.size(), QSize(48, 48));
    EXPECT_EQ(first.devicePixelRatio(), 2.0);
    EXPECT_GT(qAlpha(first.pixel(24, 24)), 0) << "the face is drawn";
    const QImage again = manager_->getEmotionThumbIconWithImageStr(path, QSizeF(30, 30));
    // The thumbnail cache is keyed by the path text alone, so a later 30×30 request gets the
    // stored 48×48 image.
    EXPECT_EQ(again.size(), QSize(48, 48)) << "the first size drawn for a path wins";
    const std::string samePicture = resourceFolder() + "/EmojiOne//EmojiOne/e_1f642@2x.png";
    // The doubled slash makes a different key, so the image is drawn again at 30×2 = 60 pixels per
    // side.
    EXPECT_EQ(manager_->getEmotionThumbIconWithImageStr(samePicture, QSizeF(30, 30)).size(), QSize(60, 60));

    EXPECT_TRUE(manager_->getEmotionThumbIconWithImageStr(std::nullopt, QSizeF(24, 24)).isNull());
    const std::string later = resourceFolder() + "/later.png";
    // The file does not exist yet, so a null image comes back.
    EXPECT_TRUE(manager_->getEmotionThumbIconWithImageStr(later, QSizeF(24, 24)).isNull());
    inputtest::writeFile(later, inputtest::pngBytes(Qt::blue));
    EXPECT_FALSE(manager_->getEmotionThumbIconWithImageStr(later, QSizeF(24, 24)).isNull())
        << "a miss is not kept";
}

}  // namespace
