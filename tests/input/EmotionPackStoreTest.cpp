/*
 * Tests how EmotionManager installs, records, migrates, indexes, unpacks and removes emotion packs
 * under the fixture's resource folder. A first start unpacks the built-in archive and writes the
 * display list file, one .info record per pack and app settings. Later starts read those records
 * and parse nothing. The name and shortcut "set tables" fill only in a run that parses an index.
 * Index cases send small archives through saveEmotionDownloadData and then
 * unpackEmotionPackageForPkId, and compare the three record tables. The archive tests show that
 * one entry leaving the pack folder rejects the whole archive. The removal test checks the list,
 * the record, the files and the notifications, which are posted later.
 */
#include "EmotionTestFixture.h"

#include "base/UserDefaults.h"
#include "input/emotion/PackArchive.h"
#include "input/emotion/PropertyList.h"

#include <filesystem>

namespace fs = std::filesystem;
using inputtest::EmotionTest;
using Faces = std::vector<std::tuple<std::string, std::string, std::string>>;

namespace {

// The display order after a first start: the collection pack, then the built-in pack. The removal
// test expects to return to this list.
const std::vector<std::string> kFirstList = {EmotionManager::kCollectionPackId, EmotionManager::kBuiltInPackId};

TEST_F(EmotionTest, TheFirstStartInstallsTheBuiltInPack)
{
    EmotionManager& manager = startedManager();
    EXPECT_EQ(manager.getEmotionPackageIdList(), kFirstList);
    EXPECT_EQ(manager.currentPackageId(), "EmojiOne");
    EXPECT_EQ(manager.currentEmotionType(), 3u);
    // The fixture's preloads_ counter shows exactly one preload on the first start.
    EXPECT_EQ(preloads_, 1);
    EXPECT_TRUE(fs::exists(resourceFolder() + "/EmojiOne.info"));
    // The list file on disk holds the same ids, in the same order, as the list in memory.
    EXPECT_EQ(*PropertyList::readFile(resourceFolder() + "/kEmotionDispPkIdListFileName.info"),
              base::Value(kFirstList));
    // After the first start the migration flag is stored as false; the migration test shows that
    // no second migration follows.
    EXPECT_EQ(settings_.appObjectForKey(EmotionManager::kMigrationKey), false);
    // The per-pack app setting stores the index path and image prefix relative to the resource
    // folder.
    EXPECT_EQ(settings_.appObjectForKey("EmojiOne"),
              (base::Value{{"xmlFilePath", "/EmojiOne/EmojiOne.xml"}, {"imagePreFix", "/EmojiOne/"}}));
    EXPECT_TRUE(fs::exists(resourceFolder() + "/EmojiOne/EmojiOne/LICENSE.txt")) << "the licence travels along";

    // Its record, with the images at the screen's scale.
    EXPECT_EQ(manager.getEmotionPackageNameForPackageId("EmojiOne"), "EmojiOne");
    const auto faces = manager.getEmotionImagePathListForPackageId("EmojiOne");
    ASSERT_EQ(faces.size(), 58u);
    // Record paths are relative, in the form pack/pack/file, and point to the @2x variant at the
    // fixture's screen scale.
    EXPECT_EQ(faces[0], "EmojiOne/EmojiOne/e_1f642@2x.png");
    EXPECT_EQ(manager.getEmotionTipNameForShortCut("/smile", "EmojiOne"), "微笑");
    EXPECT_EQ(manager.getEmotionPackageCoverImagePathForPackageId("EmojiOne"),
              resourceFolder() + "/EmojiOne/EmojiOne/e_1f642@2x.png");
    for (const auto& face : faces) {
        // getImageAbsolutePathForRelativePath resolves each relative path against the resource
        // folder.
        EXPECT_TRUE(fs::exists(manager.getImageAbsolutePathForRelativePath(face))) << face;
    }
}

TEST_F(EmotionTest, ASecondStartReadsTheRecordsAndParsesNothing)
{
    startedManager();
    // The archive is gone now: nothing could be unpacked again.
    EmotionManager& again = makeManager(home_.path() + "/no-bundle");
    again.runStartupJob();
    EXPECT_EQ(again.getEmotionPackageIdList(), kFirstList);
    EXPECT_EQ(again.getEmotionTipNameForShortCut("/love", "EmojiOne"), "色");
    EXPECT_EQ(again.getEmotionImagePathListForPackageId("EmojiOne").size(), 58u);
    // The set tables hold only this run's parses: none.
    EXPECT_EQ(again.getEmotionsDic(), base::Value::object());
    EXPECT_FALSE(again.getEmotionNameForKey("/love"));
    EXPECT_FALSE(again.getEmotionShortCutValueForKey("色"));
    EXPECT_FALSE(again.getEmotionDictValueForKey("/love"));
    // No index was parsed in this run, so even type 3 has no list.
    EXPECT_TRUE(again.getEmotionListForType(3).is_null());
}

TEST_F(EmotionTest, ALostListIsRebuiltFromTheUnpackedIndexWithoutTheArchive)
{
    startedManager();
    // Deleting both the list file and the pack record forces a rebuild from the index already
    // unpacked in the pack folder.
    fs::remove(resourceFolder() + "/kEmotionDispPkIdListFileName.info");
    fs::remove(resourceFolder() + "/EmojiOne.info");
    EmotionManager& again = makeManager(home_.path() + "/no-bundle");
    again.runStartupJob();
    EXPECT_EQ(again.getEmotionPackageIdList(), kFirstList);
    const auto faces = again.getEmotionImagePathListForPackageId("EmojiOne");
    ASSERT_EQ(faces.size(), 58u);
    EXPECT_EQ(faces[0], "EmojiOne/EmojiOne/e_1f642@2x.png");
    // Unlike a second start that reads records, the rebuild parses the index, so the set tables
    // are filled.
    EXPECT_EQ(again.getEmotionNameForKey("/smile"), "微笑") << "parsed in this run";
}

TEST_F(EmotionTest, AMissingBuiltInArchiveLeavesThePackListedWithEmptyTables)
{
    // There is no archive and no earlier start, so there is nothing to unpack or read.
    EmotionManager& manager = makeManager(home_.path() + "/no-bundle");
    manager.runStartupJob();
    EXPECT_EQ(manager.getEmotionPackageIdList(), kFirstList);
    EXPECT_TRUE(manager.getEmotionImagePathListForPackageId("EmojiOne").empty());
    EXPECT_FALSE(manager.getEmotionPackageNameForPackageId("EmojiOne"));
}

TEST_F(EmotionTest, TheMigrationRunsOnceAndRemovesWhatEarlierVersionsLeft)
{
    // setAppObject takes the value first and then the key; these seed the keys that the migration
    // removes.
    for (const char* key : {"emotions", "kelpaEmotions", "yahooEmotions"}) settings_.setAppObject("old", key);
    inputtest::writeFile(home_.path() + "/Library/Caches/EmotionUnpack/old.png", "x");
    startedManager();
    for (const char* key : {"emotions", "kelpaEmotions", "yahooEmotions"}) {
        EXPECT_TRUE(settings_.appObjectForKey(key).is_null()) << key;
    }
    EXPECT_FALSE(fs::exists(home_.path() + "/Library/Caches/EmotionUnpack"));
    settings_.setAppObject("later", "emotions");
    // The default bundle again; the flag stored by the first start must prevent the migration from
    // running twice.
    makeManager().runStartupJob();
    EXPECT_EQ(settings_.appObjectForKey("emotions"), "later") << "no second migration";
}

TEST_F(EmotionTest, TheCatalogueIsFetchedAtStartOnlyWhenAsked)
{
    startedManager();
    EXPECT_EQ(service_.requestCount("/get_emotions.php"), 0u);
    // Setting kEmotionCheckKey in the app user defaults makes the next startup job fetch the
    // catalogue.
    settings_.appUserDefaults().setObject(EmotionManager::kEmotionCheckKey, true);
    makeManager().runStartupJob();
    EXPECT_EQ(service_.requestCount("/get_emotions.php"), 1u);
}

// ----------------------------------------------------------------- the index

struct IndexCase {
    const char* name;
    std::string xml;
    std::vector<std::string> files;  // image files present in the pack folder
    // The screen scale set before the manager is made; it decides which image variant is recorded.
    int scale;
    // The three expected record tables: shortcut to path, the ordered path list, and path to
    // shortcut.
    base::Value shortcutToPath;
    base::Value pathList;
    base::Value pathToShortcut;
};

TEST_F(EmotionTest, PackIndexesFileTheirFacesAsTheyAreWritten)
{
    // Every case wraps its faces in a pack named T.
    const std::string head = "<EMOTIONS><DEFAULTFACE emotionName=\"T\">";
    const std::string tail = "</DEFAULTFACE></EMOTIONS>";
    // Expected results: when two shortcuts share one image, the path list holds the image once and
    // the path-to-shortcut table keeps the later shortcut (/b). Whitespace around a file name is
    // trimmed. At scale 3 the @2x file is used when it exists, otherwise the plain name. Faces
    // with no shortcut, no file name, or a file name with parent steps are dropped.
    const std::vector<IndexCase> cases = {
        {"two faces sharing one image",
         head + R"(<FACE shortcut="/a" tip="A"><FILE_ORG>x.png</FILE_ORG></FACE>)" +
             R"(<FACE shortcut="/b" tip="B"><FILE_ORG>x.png</FILE_ORG></FACE>)" + tail,
         {}, 2, {{"/a", "t/t/x.png"}, {"/b", "t/t/x.png"}}, {"t/t/x.png"}, {{"t/t/x.png", "/b"}}},
        {"a name split by line breaks and blanks",
         head + "<FACE shortcut=\"/a\" tip=\"A\"><FILE_ORG>\n   y.png \t\n</FILE_ORG></FACE>" + tail, {}, 2,
         {{"/a", "t/t/y.png"}}, {"t/t/y.png"}, {{"t/t/y.png", "/a"}}},
        {"scale 3 with only the scale-2 image",
         head + R"(<FACE shortcut="/a" tip="A"><FILE_ORG>z.png</FILE_ORG></FACE>)" + tail, {"z@2x.png"}, 3,
         {{"/a", "t/t/z@2x.png"}}, {"t/t/z@2x.png"}, {{"t/t/z@2x.png", "/a"}}},
        {"scale 3 with neither variant",
         head + R"(<FACE shortcut="/a" tip="A"><FILE_ORG>w.png</FILE_ORG></FACE>)" + tail, {}, 3,
         {{"/a", "t/t/w.png"}}, {"t/t/w.png"}, {{"t/t/w.png", "/a"}}},
        {"faces without a shortcut, without a name, or naming a file outside",
         head + R"(<FACE tip="none"><FILE_ORG>n.png</FILE_ORG></FACE>)" +
             R"(<FACE shortcut="/e" tip="E"></FACE>)" +
             R"(<FACE shortcut="/u" tip="U"><FILE_ORG>../../up.png</FILE_ORG></FACE>)" +
             R"(<FACE shortcut="/v" tip="V"><FILE_ORG>v.png</FILE_ORG></FACE>)" + tail,
         {}, 2, {{"/v", "t/t/v.png"}}, {"t/t/v.png"}, {{"t/t/v.png", "/v"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager per case: the path-to-shortcut table lives for a run.
        managers_.clear();
        setScreenScale(c.scale);
        // This wipes image files from the previous case, so the variant check sees only this
        // case's files.
        fs::remove_all(resourceFolder());
        EmotionManager& manager = makeManager();
        manager.saveEmotionDownloadData(inputtest::zipArchive({{"t/", ""}, {"t/i.xml", c.xml}}), "t", "t.zip");
        // The files are written after saving but before unpacking, so the index parse finds them
        // in the pack's inner folder.
        for (const auto& file : c.files) inputtest::writeFile(resourceFolder() + "/t/t/" + file, "png");
        manager.unpackEmotionPackageForPkId("t");
        const base::Value record = manager.getEmotionsInfoDicForPackageId("t");
        EXPECT_EQ(record[EmotionManager::kImagePathForShortcutKey], c.shortcutToPath);
        EXPECT_EQ(record[EmotionManager::kImagePathListKey], c.pathList);
        EXPECT_EQ(record[EmotionManager::kShortcutForImagePathKey], c.pathToShortcut);
        // The package name comes from the emotionName attribute of DEFAULTFACE.
        EXPECT_EQ(record[EmotionManager::kPackageNameKey], "T");
    }
}

TEST_F(EmotionTest, APackParsedAfterAnotherCarriesItsPathRowsButNotItsLookups)
{
    EmotionManager& manager = makeManager();
    manager.saveEmotionDownloadData(packArchive("pa", "A", {{"/a1", "A1", "a1.png"}}), "pa", "pa.zip");
    manager.unpackEmotionPackageForPkId("pa");
    manager.saveEmotionDownloadData(packArchive("pb", "B", {{"/b1", "B1", "b1.png"}}), "pb", "pb.zip");
    manager.unpackEmotionPackageForPkId("pb");
    const base::Value b = manager.getEmotionsInfoDicForPackageId("pb");
    // pb's record also carries pa's path row, because the table built up over the run is saved
    // with each pack.
    EXPECT_EQ(b[EmotionManager::kShortcutForImagePathKey],
              (base::Value{{"pa/pa/a1.png", "/a1"}, {"pb/pb/b1.png", "/b1"}}));
    EXPECT_EQ(manager.getEmotionShortCutForImagePath("pa/pa/a1.png", "pa"), "/a1");
    // Lookups by tip name stay per pack, even though the path rows are shared.
    EXPECT_FALSE(manager.getEmotionTipNameForShortCut("/b1", "pa"));
    EXPECT_EQ(manager.getEmotionTipNameForShortCut("/b1", "pb"), "B1");
}

// ----------------------------------------------------------------- archives

TEST_F(EmotionTest, ArchivesWhoseEntriesLeaveThePackFolderAreRefusedWhole)
{
    EmotionManager& manager = startedManager();
    const std::string builtIn = resourceFolder() + "/EmojiOne/EmojiOne/e_1f642.png";
    // The built-in image's bytes are kept so that any overwrite by a bad entry can be detected.
    const std::string original = inputtest::readFile(builtIn);
    const struct {
        const char* name;
        std::string entry;
    } cases[] = {
        {"a parent step into another pack", "../EmojiOne/EmojiOne/e_1f642.png"},
        {"a deeper parent step", "evil/../../../escaped.txt"},
        {"an absolute name", "/tmp/zarvo-absolute-escape.txt"},
        {"a backslashed parent step", "..\\EmojiOne\\EmojiOne\\e_1f642.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each archive holds a valid pack plus one entry whose name leaves the folder; the whole
        // archive must be refused.
        const std::string archive = inputtest::zipArchive(
            {{"bad/", ""}, {"bad/index.xml", inputtest::packIndex("Bad", {{"/x", "X", "x.png"}})},
             {"bad/x.png", "fine"}, {c.entry, "overwritten"}});
        manager.saveEmotionDownloadData(archive, "bad", "bad.zip");
        manager.unpackEmotionPackageForPkId("bad");
        // A refused archive produces no record at all, not a partial one.
        EXPECT_TRUE(manager.getEmotionsInfoDicForPackageId("bad").is_null());
        EXPECT_FALSE(fs::exists(resourceFolder() + "/bad/bad/x.png")) << "nothing of it is written";
        EXPECT_EQ(inputtest::readFile(builtIn), original);
        EXPECT_FALSE(fs::exists(resourceFolder() + "/../escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/zarvo-absolute-escape.txt"));
    }
    // A link planted in the pack folder is not followed either.
    fs::create_directories(resourceFolder() + "/linked");
    const std::string archive = inputtest::zipArchive({{"linked/", ""}, {"linked/out/x.txt", "through the link"}});
    manager.saveEmotionDownloadData(archive, "linked", "linked.zip");
    // The link is created after saving and before unpacking, so writing linked/out/x.txt through
    // it would land in the home folder.
    fs::create_directory_symlink(home_.path(), resourceFolder() + "/linked/linked");
    // PackArchive::unpack reports the refusal by returning false.
    EXPECT_FALSE(PackArchive::unpack(resourceFolder() + "/linked/linked.zip", resourceFolder() + "/linked"));
    EXPECT_FALSE(fs::exists(home_.path() + "/out/x.txt"));
}

TEST(PackArchiveNamesTest, EntryNamesStayInsideTheirFolder)
{
    // Dots inside a file name are accepted; only a whole ".." path step is refused.
    for (const char* good : {"p1/", "p1/index.xml", "p1/a/b.png", "p1/..x.png", "p1/x..png"}) {
        EXPECT_TRUE(PackArchive::isSafeEntryName(good)) << good;
    }
    // Empty names, absolute paths, drive letters, and parent steps written with either slash are
    // all rejected, including a trailing "..".
    for (const char* bad : {"", "/abs", "../up", "p1/../../up", "p1\\..\\..\\up", "C:/x", "p1/.."}) {
        EXPECT_FALSE(PackArchive::isSafeEntryName(bad)) << bad;
    }
}

// ----------------------------------------------------------------- removal

TEST_F(EmotionTest, RemovingAPackDropsItsListEntryRecordAndFiles)
{
    EmotionManager& manager = startedManager();
    endpoints_.addPack("p1", "Pack One", packArchive("p1", "Pack One", {{"/ab", "甲", "ab.png"}}));
    ASSERT_TRUE(manager.downloadEmotionForPkId("p1", "p1").get());
    // Runs the queued main-queue work, so the download's own notifications arrive before notes_ is
    // cleared.
    inputtest::drainMain();
    notes_.clear();

    manager.removeEmotionPkgForPkId("p1");
    EXPECT_EQ(manager.getEmotionPackageIdList(), kFirstList);
    EXPECT_EQ(*PropertyList::readFile(resourceFolder() + "/kEmotionDispPkIdListFileName.info"),
              base::Value(kFirstList));
    EXPECT_TRUE(manager.getEmotionsInfoDicForPackageId("p1").is_null());
    EXPECT_FALSE(fs::exists(resourceFolder() + "/p1"));
    EXPECT_FALSE(fs::exists(resourceFolder() + "/p1.info"));

    manager.removeEmotionPkgForPkId("never-installed");
    // Neither an unknown id nor an id with parent steps fails, and the built-in record survives.
    manager.removeEmotionPkgForPkId("../EmojiOne");
    EXPECT_TRUE(fs::exists(resourceFolder() + "/EmojiOne.info"));
    EXPECT_TRUE(notes_.empty()) << "posted later, on the main queue";
    inputtest::drainMain();
    // Each removal call posts one list-update notification carrying its id, even when nothing was
    // removed.
    EXPECT_EQ(notes_, (std::vector<std::string>{"kEmotionListUpdateNotification p1",
                                                "kEmotionListUpdateNotification never-installed",
                                                "kEmotionListUpdateNotification ../EmojiOne"}));
}

}  // namespace
