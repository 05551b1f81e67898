// Inline pictures of the mark-up: sizes, the resource cache and its
// fall-backs, fetching what the cache lacks (credentials only for the
// service's file server), and keeping file reads inside their folders.
#include "general/markup/MarkupParser.h"

#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "general/markup/MarkupServices.h"
#include "general/markup/MarkupStandIns.h"
#include "im/KX_DataController.h"
#include "im/service/PictureDownloadLimit.h"
#include "store/ZarvoUserCacheManager.h"
#include "general/markup/PictureFetcher.h"
#include "support/LoopbackHttpServer.h"
#include "toolkit/core/Screen.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <filesystem>
#include <mutex>

using markuptest::animatedGif;
using markuptest::MarkupTest;
using markuptest::pngBytes;
using markuptest::solid;

namespace {

// Like Parsed in the other file, but without links or a callback count, since only the text and
// pictures matter here.
struct Result {
    AttributedString text;
    std::vector<ImageDescriptor> images;
};

// Direction is fixed at 1. The message id matters because a picture missing from the cache falls
// back to the resource stored under that id.
Result parsePicture(const std::string& body, const std::string& id = "MSG-1")
{
    MessageFacts message;
    message.messageId = id;
    message.message = body;
    message.messageDirection = 1;
    Result out;
    MarkupParser parser;
    parser.attrStringFromMarkupAddtion(message,
                                       [&](const AttributedString& text, const std::vector<LinkResult>&) { out.text = text; });
    out.images = parser.images();
    return out;
}

std::string picture(const std::string& value)
{
    // width and height are always 1 here; the sizes the tests check come from the images
    // themselves.
    return "[obj type=\"image\" value=\"" + value + "\" width=1 height=1 ]";
}

class MarkupPictureTest : public MarkupTest {
protected:
    // The cache key of a picture value relative to the file server.
    std::string onRoot(const std::string& value) const
    {
        // Relative values are looked up and stored under this key: the file root, the value, then
        // "&uid=" and the reader's jid.
        return session->fileRoot + "/" + value + "&uid=" + session->jid;
    }
};

// The limit is a third of the 375-point screen width, 125 on each side, kept in proportion.
// 400x200 scales by 125/400 to 125x62.5, 100x500 scales by 125/500 to 25x125, and 100x80 already
// fits.
TEST_F(MarkupPictureTest, SizesFittedToAThirdOfTheScreen)
{
    struct Case {
        const char* name;
        QImage image;
        double width, height;
    };
    const Case cases[] = {
        {"wide picture shrinks to the limit", solid(400, 200), 125, 62.5},
        {"tall picture shrinks to the limit", solid(100, 500), 25, 125},
        {"small picture keeps its size", solid(100, 80), 100, 80},
    };
    ASSERT_EQ(toolkit::Screen::metrics().size.width(), 375);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A distinct value per case keeps the cached images from replacing one another.
        const std::string value = "img/" + std::to_string(n++) + ".png";
        resources->putImage(onRoot(value), c.image);
        const Result r = parsePicture(picture(value));
        ASSERT_EQ(r.images.size(), 1u);
        EXPECT_DOUBLE_EQ(r.images[0].width, c.width);
        EXPECT_DOUBLE_EQ(r.images[0].height, c.height);
        // The placeholder run in the text has the same size as the descriptor.
        EXPECT_EQ(r.text.runs()[0].placeholder, QSizeF(c.width, c.height));
    }
}

TEST_F(MarkupPictureTest, DescriptorOfACachedPicture)
{
    resources->putImage(onRoot("img/a.png"), solid(40, 30));
    const Result r = parsePicture("look " + picture("img/a.png") + "!");
    ASSERT_EQ(r.images.size(), 1u);
    const ImageDescriptor& d = r.images[0];
    // "look " is five units, so the picture's placeholder is at 5.
    EXPECT_EQ(d.location, 5);
    EXPECT_EQ(d.httpUrl.toStdString(), onRoot("img/a.png"));
    // A picture's descriptor points at the cache's own file for the key, and fileName repeats that
    // path.
    EXPECT_EQ(d.filePath.toStdString(), *resources->getSourcePath(onRoot("img/a.png")));
    EXPECT_EQ(d.fileName, d.filePath);
    ASSERT_TRUE(d.receiveImage.has_value());
    EXPECT_EQ(d.receiveImage->size(), QSize(40, 30));
    // isGif is read from the cached data, so PNG data gives false rather than no value.
    EXPECT_EQ(d.isGif, std::optional<bool>(false));
    EXPECT_FALSE(d.emotion);
}

TEST_F(MarkupPictureTest, TheIMLayersResourceCacheServesByDefault)
{
    // With no resources set, the parser falls back to the KX_DataController cache, so the picture
    // is saved there first.
    MarkupServices::setResources(nullptr);
    KX_DataController::getInstance().saveResourceWithFileName(onRoot("d.png"), pngBytes(solid(33, 22)).toStdString());
    const Result r = parsePicture(picture("d.png"));
    ASSERT_EQ(r.images.size(), 1u);
    ASSERT_TRUE(r.images[0].receiveImage.has_value());
    EXPECT_EQ(r.images[0].receiveImage->size(), QSize(33, 22));
    EXPECT_EQ(r.images[0].filePath.toStdString(), *KX_DataController::getInstance().getSourcePath(onRoot("d.png")));
}

TEST_F(MarkupPictureTest, AddressRules)
{
    struct Case {
        const char* name;
        std::string value;
        std::string address;
    };
    const std::string root = session->fileRoot;
    // An address gets the reader's id only when it lies on the file root. An id already present is
    // not doubled, and an address on another host is left untouched.
    const Case cases[] = {
        {"relative value under the file root with the reader's id", "a/b.png", root + "/a/b.png&uid=alice@zarvo.example"},
        {"an id already there is not added again", "a/b.png&uid=bob", root + "/a/b.png&uid=bob"},
        {"an address on the file root keeps its host", root + "/x.jpg", root + "/x.jpg&uid=alice@zarvo.example"},
        {"another host gets no id", "http://127.0.0.2:1/x.jpg", "http://127.0.0.2:1/x.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = parsePicture(picture(c.value));
        ASSERT_EQ(r.images.size(), 1u);
        EXPECT_EQ(r.images[0].httpUrl.toStdString(), c.address);
    }
}

TEST_F(MarkupPictureTest, MissingPictureFallsBackToTheMessagesPictureThenThePlaceholder)
{
    // The picture itself is missing, so the resource stored under the message id "MSG-2" is used
    // in its place.
    resources->putImage("MSG-2", solid(50, 20));
    Result r = parsePicture(picture("img/none.png"), "MSG-2");
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_EQ(r.images[0].filePath.toStdString(), *resources->getSourcePath("MSG-2"));
    EXPECT_EQ(r.images[0].receiveImage->size(), QSize(50, 20));

    r = parsePicture(picture("img/none.png"), "MSG-3");
    ASSERT_EQ(r.images.size(), 1u);
    // With neither available, the failed-picture placeholder is used at its own size of 60, while
    // filePath still names the cache path for the message id.
    EXPECT_EQ(r.images[0].fileName, QString(MarkupParser::kFailedPicture));
    EXPECT_EQ(r.images[0].filePath.toStdString(), *resources->getSourcePath("MSG-3"));
    EXPECT_DOUBLE_EQ(r.images[0].width, 60);  // the placeholder's own size
    EXPECT_TRUE(r.images[0].receiveImage.has_value());
}

TEST_F(MarkupPictureTest, PictureBeingComposed)
{
    // The value "imageData" is passed through as both file name and address and gets a default
    // 100x150 size with no image and no isGif until something is stored under the message id.
    Result r = parsePicture(picture("imageData"), "DRAFT");
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_EQ(r.images[0].fileName, "imageData");
    EXPECT_EQ(r.images[0].httpUrl, "imageData");
    EXPECT_DOUBLE_EQ(r.images[0].width, 100);
    EXPECT_DOUBLE_EQ(r.images[0].height, 150);
    EXPECT_FALSE(r.images[0].receiveImage.has_value());
    EXPECT_FALSE(r.images[0].isGif.has_value());

    resources->putImage("DRAFT", solid(90, 60));
    r = parsePicture(picture("imageData"), "DRAFT");
    // Once the draft's id has an image, that image is used and its data decides isGif.
    EXPECT_EQ(r.images[0].receiveImage->size(), QSize(90, 60));
    EXPECT_EQ(r.images[0].isGif, std::optional<bool>(false));
}

TEST_F(MarkupPictureTest, GifKnownByItsData)
{
    resources->put(onRoot("g.gif"), animatedGif(8, 8, {Qt::red, Qt::blue}, 10));
    resources->putImage(onRoot("p.png"), solid(8, 8));
    // isGif follows the stored bytes: animated GIF data gives true and PNG data gives false.
    EXPECT_EQ(parsePicture(picture("g.gif")).images[0].isGif, std::optional<bool>(true));
    EXPECT_EQ(parsePicture(picture("p.png")).images[0].isGif, std::optional<bool>(false));
}

TEST(PictureFetcherRules, FileRootIsMatchedByAddressNotByText)
{
    const QString root = "http://files.zarvo.example/fs";
    struct Case {
        const char* address;
        bool onRoot;
    };
    // The root matches on scheme, host (case-insensitive) and port, with 80 equal to no port, and
    // then on the path by whole segment, so "/fsx" does not match "/fs". User info, a query that
    // merely contains the root, https, another port or another scheme all fail.
    const Case cases[] = {
        {"http://files.zarvo.example/fs/a.png", true},
        {"HTTP://FILES.ZARVO.EXAMPLE/fs/a.png", true},
        {"http://files.zarvo.example:80/fs/a.png", true},
        {"http://files.zarvo.example/fsx/a.png", false},
        {"http://files.zarvo.example/other/a.png", false},
        {"http://files.zarvo.example.evil.example/fs/a.png", false},
        {"http://files.zarvo.example@evil.example/fs/a.png", false},
        {"http://evil.example/fs/a.png?files.zarvo.example/fs", false},
        {"https://files.zarvo.example/fs/a.png", false},
        {"http://files.zarvo.example:8080/fs/a.png", false},
        {"httpx://files.zarvo.example/fs/a.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(PictureFetcher::isOnFileRoot(c.address, root), c.onRoot);
    }
    // An empty root matches nothing.
    EXPECT_FALSE(PictureFetcher::isOnFileRoot("http://files.zarvo.example/fs/a.png", ""));
}

TEST(PictureFetcherRules, RequestAddressEscapesWhatAUrlMayNotHold)
{
    // Spaces and non-ASCII characters are percent-encoded, while "&", "@", "=", "?" and escapes
    // already present stay as they are. The "&u=" and "&k=" parameters are appended only when the
    // second argument is true.
    EXPECT_EQ(PictureFetcher::requestAddress("http://h/fs/a b.png&uid=x@y", true, "bob", "K1"),
              "http://h/fs/a%20b.png&uid=x@y&u=bob&k=K1");
    EXPECT_EQ(PictureFetcher::requestAddress("http://h/图.png?a=1", false, "bob", "K1"),
              "http://h/%E5%9B%BE.png?a=1");
    EXPECT_EQ(PictureFetcher::requestAddress("http://h/a%20b.png", false, "", ""), "http://h/a%20b.png");
}

// Real fetches over loopback: the service's file server and a host of the sender's choosing.
class MarkupFetchTest : public MarkupPictureTest {
protected:
    void SetUp() override
    {
        // Both servers share one handler that records every target, answers 404 for paths
        // containing "missing" and plain text for "text", and otherwise sends a 64x32 PNG.
        for (auto* server : {&files_, &elsewhere_}) {
            server->server().Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
                {
                    // The handler runs on the server's thread while the test reads on the main
                    // queue, hence the lock.
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(req.target);
                }
                if (req.path.find("missing") != std::string::npos) {
                    res.status = 404;
                    return;
                }
                if (req.path.find("text") != std::string::npos) {
                    res.set_content("not a picture", "text/plain");
                    return;
                }
                const QByteArray png = pngBytes(solid(64, 32, Qt::magenta));
                res.set_content(png.toStdString(), "image/png");
            });
            ASSERT_TRUE(server->start());
        }
        // Points the session's file root at one server's "/fs", so the other server counts as a
        // foreign host.
        session->fileRoot = files_.url("/fs");
        // Each refresh notification marks a picture that was fetched and stored. The tests wait on
        // this count.
        base::NotificationCenter::defaultCenter().addObserver(
            PictureFetcher::kRefreshTableView, [this](const base::Notification&) { ++refreshes_; }, this);
    }
    // Removes the observer before the fixture goes away, because its lambda captures this.
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    bool waitForRequests(size_t n)
    {
        // Runs the main queue until n requests are recorded or 10 seconds pass, and returns
        // whether the count was reached.
        return base::MainQueue::shared()->runUntil([&] { return requests().size() >= n; }, 10);
    }

    LoopbackHttpServer files_;
    LoopbackHttpServer elsewhere_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    // Atomic because the predicates passed to runUntil read it while notifications are delivered.
    std::atomic<int> refreshes_{0};
};

TEST_F(MarkupFetchTest, FileServerPictureFetchedWithCredentialsStoredWithout)
{
    parsePicture(picture("img/a.png"));
    ASSERT_TRUE(base::MainQueue::shared()->runUntil([&] { return refreshes_ >= 1; }, 10));
    const std::string key = onRoot("img/a.png");
    ASSERT_EQ(requests().size(), 1u);
    // The request to the file server carries the reader's id and the u/k credentials, but the
    // cache key saved below has neither.
    EXPECT_EQ(requests()[0], "/fs/img/a.png&uid=alice@zarvo.example&u=alice&k=RK-5ecret-0042");
    EXPECT_EQ(resources->savedKeys(), std::vector<std::string>{key});

    // The next parse finds it in the cache and asks for nothing more.
    const Result r = parsePicture(picture("img/a.png"));
    ASSERT_TRUE(r.images[0].receiveImage.has_value());
    EXPECT_EQ(r.images[0].receiveImage->size(), QSize(64, 32));
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(MarkupFetchTest, OtherHostsNeverSeeTheKeyOrTheUser)
{
    // Logging at debug level into a sink lets the test check that no log line reveals a path or
    // credentials.
    std::vector<std::string> lines;
    std::mutex linesMutex;
    base::Logger::shared().setLevel(base::LogLevel::Debug);
    base::Logger::shared().setSink([&](base::LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
    });
    const std::string foreign = elsewhere_.url("/pic/b.png");
    const std::string lookalike = files_.url("/fsx/c.png");  // same host, outside the root
    // Three pictures off the root: a foreign host, the same host outside "/fs", and a 404 on the
    // foreign host.
    parsePicture(picture(foreign) + picture(lookalike) + picture(elsewhere_.url("/missing.png")));
    ASSERT_TRUE(waitForRequests(3));
    // A failing fetch on the file server, and one on a server that is gone.
    parsePicture(picture("missing.png"));
    // Port 1 on loopback has no server, so this fetch fails without producing a request.
    session->fileRoot = "http://127.0.0.1:1/fs";
    parsePicture(picture("gone.png"));
    // The two refreshes come from the two successful off-root fetches. The fourth request is the
    // file server's 404.
    ASSERT_TRUE(base::MainQueue::shared()->runUntil([&] { return refreshes_ >= 2; }, 10));
    ASSERT_TRUE(waitForRequests(4));
    // A short extra run of the queue lets late requests and log lines arrive before checking.
    base::MainQueue::shared()->runUntil([] { return false; }, 0.3);
    for (const std::string& target : requests()) {
        // Targets under "/fs/" are the only ones allowed to carry credentials. "/fsx/" does not
        // start with this prefix, so it is checked.
        if (target.find("/fs/") == 0) {
            continue;  // the file server's own
        }
        EXPECT_EQ(target.find("RK-5ecret"), std::string::npos) << target;
        EXPECT_EQ(target.find("u=alice"), std::string::npos) << target;
        EXPECT_EQ(target.find("uid="), std::string::npos) << target;
    }
    const auto saved = resources->savedKeys();
    // A foreign picture is stored under its bare address.
    EXPECT_NE(std::find(saved.begin(), saved.end(), foreign), saved.end());
    base::Logger::shared().setSink(nullptr);
    base::Logger::shared().setLevel(base::LogLevel::Info);
    std::lock_guard<std::mutex> lock(linesMutex);
    // At most a host: never a picture's path or the credentials.
    for (const std::string& line : lines) {
        for (const char* secret : {"RK-5ecret", "u=alice", "uid=", "/pic/", "/fs/", ".png"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(MarkupFetchTest, APictureFromAnotherHostPastTheLimitIsRefused)
{
    const size_t size = pngBytes(solid(64, 32, Qt::magenta)).size();
    // Sets the download limit one byte below the PNG's size, so the foreign picture is too large.
    ZarvoUserCacheManager::shareInstance().setAppObject(static_cast<int64_t>(size - 1),
                                                         PictureDownloadLimit::kSettingKey);
    const std::string foreign = elsewhere_.url("/pic/b.png");
    parsePicture(picture(foreign) + picture("img/a.png"));
    // The file server's own picture is not limited.
    ASSERT_TRUE(base::MainQueue::shared()->runUntil([&] { return refreshes_ >= 1; }, 10));
    ASSERT_TRUE(waitForRequests(2));
    base::MainQueue::shared()->runUntil([] { return false; }, 0.3);
    // Only the file server's picture is stored and refreshed; the oversized foreign one is
    // dropped.
    EXPECT_EQ(resources->savedKeys(), std::vector<std::string>{onRoot("img/a.png")});
    EXPECT_EQ(refreshes_, 1);

    // A limit equal to the size lets the same picture through, so the limit is inclusive.
    ZarvoUserCacheManager::shareInstance().setAppObject(static_cast<int64_t>(size), PictureDownloadLimit::kSettingKey);
    parsePicture(picture(foreign));
    ASSERT_TRUE(base::MainQueue::shared()->runUntil([&] { return refreshes_ >= 2; }, 10));
    ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(PictureDownloadLimit::kSettingKey);
}

TEST_F(MarkupFetchTest, FailedFetchesLeaveNoTraceAndAreNotMerged)
{
    // A 404 and a non-picture answer must store nothing and post no refresh. Two parses of the
    // same missing address make separate requests, giving three in all.
    parsePicture(picture("missing.png") + picture("text.png"));
    parsePicture(picture("missing.png"));
    ASSERT_TRUE(waitForRequests(3));
    // Let the queues finish what they hold.
    base::MainQueue::shared()->runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(resources->savedKeys().empty());
    EXPECT_EQ(refreshes_, 0);
}

// What a message names by value never leads outside the emoticon store or
// the resource cache.
TEST_F(MarkupPictureTest, EmoticonFilesOnlyFromTheEmoticonStore)
{
    // Each forced answer resolves outside the store in a different way: an absolute path, ".."
    // segments, a symlink inside the store that points out, and a bare relative name. Every one
    // must yield no image and only the fallback text.
    const std::string outside = folder("outside.png");
    ASSERT_TRUE(solid(20, 20).save(QString::fromStdString(outside)));
    const std::string store = emotions->emotionResourcePath();
    std::filesystem::create_directories(store + "/p1");
    std::filesystem::create_symlink(outside, store + "/p1/linked.png");
    emotions->forceAnswer("abs", outside);
    emotions->forceAnswer("dots", store + "/p1/../../outside.png");
    emotions->forceAnswer("link", store + "/p1/linked.png");
    emotions->forceAnswer("rel", "outside.png");
    for (const char* shortcut : {"abs", "dots", "link", "rel"}) {
        SCOPED_TRACE(shortcut);
        const Result r = parsePicture(std::string("[obj type=\"emoticon\" value=\"[") + shortcut + "]\" width=p1 ]");
        EXPECT_TRUE(r.images.empty());
        EXPECT_EQ(r.text.string(), QString::fromUtf8(MarkupParser::kEmoticonFallback));
    }
}

TEST_F(MarkupPictureTest, FetchOfAnEmoticonOnlyForPlainNames)
{
    struct Case {
        const char* body;
        bool fetched;
    };
    // No fetch is made when the shortcut contains "..", "/" segments or a backslash, or when the
    // pack id in width contains "..". A non-ASCII name with no pack is fetched.
    const Case cases[] = {
        {R"([obj type="emoticon" value="[../../../etc/passwd]" width=p1 ])", false},
        {R"([obj type="emoticon" value="[a\b]" width=p1 ])", false},
        {R"([obj type="emoticon" value="[..]" width=p1 ])", false},
        {R"([obj type="emoticon" value="[smile]" width=../../up ])", false},
        {R"([obj type="emoticon" value="[smile]" width=.. ])", false},
        {R"([obj type="emoticon" value="[/::)]" width=p1 ])", true},  // a leading "/" is dropped by the service
        {R"([obj type="emoticon" value="[微笑]" ])", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        emotions->fetches.clear();
        const Result r = parsePicture(c.body);
        // None of these emoticons is stored, so each shows the fallback text whether or not it is
        // fetched.
        EXPECT_EQ(r.text.string(), QString::fromUtf8(MarkupParser::kEmoticonFallback));
        EXPECT_EQ(emotions->fetches.size(), c.fetched ? 1u : 0u);
    }
}

TEST_F(MarkupPictureTest, PictureFilesOnlyFromTheResourceCache)
{
    resources->putImage(onRoot("a.png"), solid(30, 30));
    // The cache reports a path outside itself, so the descriptor gets neither a file path nor a
    // file name.
    resources->overridePath(onRoot("a.png"), "/etc/hostname");
    const Result r = parsePicture(picture("a.png"));
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_TRUE(r.images[0].filePath.isEmpty());
    EXPECT_TRUE(r.images[0].fileName.isEmpty());
}

}  // namespace
