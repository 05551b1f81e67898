/*
 * Drives an emoticon manager against the fixture's local service and temporary home, checking the
 * catalogue fetch, pack downloads and their store on disk, single-image fetches, shortcut encoding
 * and pack uploads. Each test checks both what the manager returns and which requests the service
 * recorded, so a refused input is shown to cost no request. Notifications reach notes_ only after
 * inputtest::drainMain runs the main queue, so tests drain before comparing them. A second manager
 * built by makeManager on the same home and started again stands for a restart, and must find what
 * the first one stored.
 */
#include "EmotionTestFixture.h"

#include <filesystem>

namespace fs = std::filesystem;
using inputtest::EmotionTest;

namespace {

// The catalogue is fetched lazily on the first getHttpEmotions call and then cached, which is why
// the second call leaves the request count at one; only getAndCheckEmotionsInfoFromHttp fetches
// again.
TEST_F(EmotionTest, TheCatalogueIsReplacedByEachSuccessfulFetch)
{
    EmotionManager& manager = startedManager();
    endpoints_.addPack("p1", "Pack One", "zip");
    EXPECT_EQ(manager.getHttpEmotions().size(), 1u) << "fetched on first use";
    EXPECT_EQ(manager.getHttpEmotions().size(), 1u);
    EXPECT_EQ(service_.requestCount("/get_emotions.php"), 1u);
    EXPECT_EQ(service_.requests("/get_emotions.php")[0].queryValue("p"), "pirun");

    endpoints_.addPack("p2", "Pack Two", "zip");
    manager.getAndCheckEmotionsInfoFromHttp();
    const base::Value catalogue = manager.getHttpEmotions();
    ASSERT_EQ(catalogue.size(), 2u) << "replaced, not appended";
    EXPECT_EQ(catalogue[1]["pkgid"], "p2");
    EXPECT_EQ(catalogue[1]["name"], "Pack Two");

    // The 500 case has to run before the HTML case: the HTML reply leaves an empty array, and that
    // would hide whether a failed fetch keeps the two packs.
    service_.setResponse("GET", "/get_emotions.php", StandInResponse::json("{}", 500));
    manager.getAndCheckEmotionsInfoFromHttp();
    EXPECT_EQ(manager.getHttpEmotions().size(), 2u) << "a failed fetch keeps what was held";
    service_.setResponse("GET", "/get_emotions.php", StandInResponse::bytes("<html/>", "text/html"));
    manager.getAndCheckEmotionsInfoFromHttp();
    EXPECT_EQ(manager.getHttpEmotions(), base::Value::array()) << "a reply that is no JSON array empties it";
}

// Packs are downloaded p2 first, then p1, and the id list follows that download order after the
// two entries present at startup, not the order of the ids. The list-update notifications arrive
// in the same order.
TEST_F(EmotionTest, ADownloadedPackInstallsInKeyboardOrderAndAnswersLookups)
{
    EmotionManager& manager = startedManager();
    endpoints_.addPack("p1", "Pack One", packArchive("p1", "Pack One", {{"/ab", "甲", "ab.png"}, {"/cd", "乙", "cd.png"}}));
    endpoints_.addPack("p2", "Pack Two", packArchive("p2", "Pack Two", {{"/ef", "丙", "ef.png"}}));
    ASSERT_TRUE(manager.downloadEmotionForPkId("p2", "p2").get());
    ASSERT_TRUE(manager.downloadEmotionForPkId("p1", "p1").get());
    const std::vector<std::string> expected = {EmotionManager::kCollectionPackId, "EmojiOne", "p2", "p1"};
    EXPECT_EQ(manager.getEmotionPackageIdList(), expected);
    // The download request carries the pack name and the session's user and key as query values.
    // queryValue gives the decoded value; the raw target in the image test shows the plus going
    // out as %2B.
    const RecordedRequest request = service_.requests("/file/v2/emo/d/z/p1")[0];
    EXPECT_EQ(request.queryValue("name"), "p1");
    EXPECT_EQ(request.queryValue("u"), "alice");
    EXPECT_EQ(request.queryValue("k"), "k+y");

    inputtest::drainMain();
    EXPECT_EQ(notes_, (std::vector<std::string>{"kEmotionListUpdateNotification p2",
                                                "kEmotionListUpdateNotification p1"}));

    // shortcut ↔ image ↔ tip
    EXPECT_EQ(manager.getEmotionPackageNameForPackageId("p1"), "Pack One");
    // Image paths come back relative to the resource folder as id/id/file. The archive holds a
    // folder named after the pack, and it is unpacked under a folder of that same id. Only the
    // shortcut lookup returns an absolute path.
    EXPECT_EQ(manager.getEmotionImagePathListForPackageId("p1"),
              (std::vector<std::string>{"p1/p1/ab.png", "p1/p1/cd.png"}));
    EXPECT_EQ(manager.getEmotionImagePathForShortCut("/cd", "p1"), resourceFolder() + "/p1/p1/cd.png");
    EXPECT_EQ(manager.getEmotionShortCutForImagePath("p1/p1/cd.png", "p1"), "/cd");
    EXPECT_EQ(manager.getEmotionTipNameForShortCut("/cd", "p1"), "乙");
    EXPECT_EQ(manager.getEmotionShortCutForTipName("乙", "p1"), "/cd");
    EXPECT_TRUE(fs::exists(*manager.getEmotionImagePathForShortCut("/cd", "p1")));

    // A restart finds the same store.
    EmotionManager& again = makeManager();
    again.runStartupJob();
    EXPECT_EQ(again.getEmotionPackageIdList(), expected);
    EXPECT_EQ(again.getEmotionTipNameForShortCut("/ef", "p2"), "丙");
}

// Every case must fail. Only the unknown id reaches the service and gets a 404. The rest are
// refused before any request: the pack already listed, an empty id, ids with a slash or a leading
// dot, and names the store uses for its own folder, list file and .info records, matched
// case-insensitively.
TEST_F(EmotionTest, DownloadsThatCannotOrNeedNotHappenChangeNothing)
{
    EmotionManager& manager = startedManager();
    const struct {
        const char* name;
        std::string pkId;
        bool requested;
    } cases[] = {
        {"already displayed", "EmojiOne", false},
        {"empty id", "", false},
        {"a path", "../p1", false},
        {"a folder", "a/b", false},
        {"a hidden name", ".p1", false},
        {"the single-image folder", "noPkId", false},
        {"the list file's name", "kEmotionDispPkIdListFileName", false},
        {"the list file's file", "kEmotionDispPkIdListFileName.info", false},
        {"another pack's record", "EmojiOne.info", false},
        {"a record in capitals", "p1.INFO", false},
        {"not on the service (404)", "missing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared for each case, so the count checked below belongs to that case
        // alone.
        service_.clearRequests();
        EXPECT_FALSE(manager.downloadEmotionForPkId(c.pkId, c.pkId).get());
        EXPECT_EQ(service_.requests().size(), c.requested ? 1u : 0u);
    }
    // Nothing listens at this base URL, so the download fails in transport rather than with an
    // HTTP status.
    manager.setServiceBaseUrl("http://127.0.0.1:1");
    EXPECT_FALSE(manager.downloadEmotionForPkId("p9", "p9").get()) << "transport failure";
    // Draining first makes sure no list-update notification from any of the failed downloads is
    // still queued when notes_ is checked.
    inputtest::drainMain();
    EXPECT_TRUE(notes_.empty());
    EXPECT_EQ(manager.getEmotionPackageIdList(), (std::vector<std::string>{EmotionManager::kCollectionPackId, "EmojiOne"}));
    EXPECT_FALSE(fs::exists(resourceFolder() + "/missing"));
}

// With a pack id the image URL is d/e/<pack>/<shortcut>/org; without one it is
// d/oe/<shortcut>/org. The file is saved as <shortcut>.png in the pack's folder, or in noPkId when
// there is no pack. Each success posts an image-loaded notification carrying the message id that
// was passed in.
TEST_F(EmotionTest, SingleImagesAreFetchedByEncodedShortcutAndSavedBesideTheirPack)
{
    EmotionManager& manager = startedManager();
    const std::string png = inputtest::pngBytes(Qt::red);
    endpoints_.addImage("p1", "ab", png);
    endpoints_.addImage(std::nullopt, "ab", png);

    ASSERT_TRUE(manager.getEmotionImageFromHttpForPkId("p1", "/ab", "msg-1").get());
    ASSERT_TRUE(manager.getEmotionImageFromHttpForPkId(std::nullopt, "/ab", "msg-2").get());
    const auto withPack = service_.requests("/file/v2/emo/d/e/p1/ab/org");
    ASSERT_EQ(withPack.size(), 1u);
    // The leading slash is dropped and each letter is percent-encoded, a as %61 and b as %62,
    // while the plus in the key becomes %2B.
    EXPECT_EQ(withPack[0].target, "/file/v2/emo/d/e/p1/%61%62/org?u=alice&k=k%2By");
    const auto loose = service_.requests("/file/v2/emo/d/oe/ab/org");
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_EQ(loose[0].target, "/file/v2/emo/d/oe/%61%62/org?u=alice&k=k%2By");
    EXPECT_EQ(inputtest::readFile(resourceFolder() + "/p1/ab.png"), png);
    EXPECT_EQ(inputtest::readFile(resourceFolder() + "/noPkId/ab.png"), png);
    inputtest::drainMain();
    EXPECT_EQ(notes_, (std::vector<std::string>{"kNotificationEmotionImageDidLoad msg-1",
                                                "kNotificationEmotionImageDidLoad msg-2"}));
    // What the lookup then finds.
    EXPECT_EQ(manager.getEmotionImagePathForShortCut("/ab", "p1"), resourceFolder() + "/p1/ab.png");

    // Names from a message that are no plain file names are refused unasked;
    // an error page is not saved as the image.
    notes_.clear();
    service_.clearRequests();
    // These fail before any request: a shortcut that climbs out of the folder, a pack id
    // containing a path, and an empty shortcut.
    EXPECT_FALSE(manager.getEmotionImageFromHttpForPkId("p1", "/../../evil", "k").get());
    EXPECT_FALSE(manager.getEmotionImageFromHttpForPkId("../p1", "/ab", "k").get());
    EXPECT_FALSE(manager.getEmotionImageFromHttpForPkId("p1", "", "k").get());
    // A pack folder of that name would replace the store's list file.
    EXPECT_FALSE(manager.getEmotionImageFromHttpForPkId("kEmotionDispPkIdListFileName.info", "/ab", "k").get());
    EXPECT_TRUE(fs::is_regular_file(resourceFolder() + "/kEmotionDispPkIdListFileName.info"));
    EXPECT_TRUE(service_.requests().empty());
    // The service has no image for zz, so the fetch fails, nothing named zz.png is written and no
    // notification follows.
    EXPECT_FALSE(manager.getEmotionImageFromHttpForPkId("p1", "/zz", "k").get());
    EXPECT_FALSE(fs::exists(resourceFolder() + "/p1/zz.png"));
    inputtest::drainMain();
    EXPECT_TRUE(notes_.empty());
}

// encodedShortcut drops one leading slash and percent-encodes each remaining UTF-8 byte in
// upper-case hex, so //a becomes %2F%61 and a two-character shortcut becomes six escapes. The two
// bytes of the combining acute accent U+0301 are left raw.
TEST(EmotionShortcutEncodingTest, EveryCharacterButCombiningMarksIsPercentEncoded)
{
    EXPECT_EQ(EmotionManager::encodedShortcut("/ab"), "%61%62");
    EXPECT_EQ(EmotionManager::encodedShortcut("ab"), "%61%62");
    EXPECT_EQ(EmotionManager::encodedShortcut("//a"), "%2F%61");
    EXPECT_EQ(EmotionManager::encodedShortcut("微笑"), "%E5%BE%AE%E7%AC%91");
    EXPECT_EQ(EmotionManager::encodedShortcut("e\xCC\x81"), "%65\xCC\x81") << "a combining acute stays";
}

// An upload is a JSON head holding the session user, the key and the bare file name without its
// folder, followed by the archive bytes unchanged. The manager is never started, so uploading does
// not depend on the startup job. An empty file name fails without adding an upload.
TEST_F(EmotionTest, APackUploadIsTheJsonHeadFollowedByTheArchive)
{
    EmotionManager& manager = makeManager();
    const std::string zip = inputtest::zipArchive({{"u/", ""}, {"u/a.txt", "a"}});
    const std::string path = home_.path() + "/emotions.zip";
    inputtest::writeFile(path, zip);
    EXPECT_TRUE(manager.uploadEmotionZIPPackageForFileName(path).get());
    const auto uploads = endpoints_.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].head, (base::Value{{"u", "alice"}, {"k", "k+y"}, {"file", "emotions.zip"}}));
    EXPECT_EQ(uploads[0].archive, zip);
    EXPECT_FALSE(manager.uploadEmotionZIPPackageForFileName("").get());
    EXPECT_EQ(endpoints_.uploads().size(), 1u);
}

}  // namespace
