// The remote image view against the loopback stand-in of the service and a
// real resource cache in a temporary home: cached pictures at once, one
// download per address, late results for an address the view left, failures
// and bodies that are no picture. PNGs under <build>/screens/.
#include "base/MainQueue.h"
#include "base/SerialQueue.h"
#include "general/categories/UIImageBrom.h"
#include "general/controls/MoskAutoImageView.h"
#include "general/controls/NSURLConnBlock.h"
#include "im/KX_DataController.h"
#include "im/service/PictureDownloadLimit.h"
#include "store/ZarvoUserCacheManager.h"
#include "qtsupport/ScreenTest.h"
#include "service/StandInService.h"
#include "support/TempHome.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include <QPainter>

namespace {

std::string pngOf(QColor colour, QSize size = {40, 30}) {
    // Encodes a plain-coloured picture as PNG bytes; the tests compare replies and cache contents
    // with these bytes.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return toolkit::ImageCodec::encodePng(image).toStdString();
}

StandInResponse picture(QColor colour, double delay = 0) {
    StandInResponse reply = StandInResponse::bytes(pngOf(colour), "image/png");
    // delay holds the reply back, so a test can look at the view while its download runs.
    reply.delay = delay;
    return reply;
}

// The colour in the middle of what a view shows.
QColor shownColour(const MoskAutoImageView* view) {
    const QImage image = view->image();
    // Reads the middle pixel of the view's current image.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class RemoteImageViewTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The service must run before any address is built from it.
        ASSERT_TRUE(service.start());
        cacheQueue = base::SerialQueue::create("resource-cache-test");
        // Cache writes go to this serial queue, so a test can wait for them with cacheQueue->sync.
        KX_DataController::getInstance().setBackgroundQueue(cacheQueue);
        window = makeWindow();
        screen = new toolkit::ViewController;
        window->setRootViewController(screen);
        toolkit::setBackgroundColor(screen->view(), Qt::white);
        driver.settle();
        // Loaded once to compare with what a view shows before, or instead of, a picture.
        placeholder = UIImageBrom::imageWithName("newspaper_default.png");
    }
    void TearDown() override {
        // Downloads are waited for before the queue is taken away, so no finished download writes
        // to the cache after its queue is gone.
        waitForDownloads();
        KX_DataController::getInstance().setBackgroundQueue(nullptr);
        ScreenTest::TearDown();
    }

    // Runs the main queue until every download has ended.
    void waitForDownloads() {
        // Fails the check if downloads are still running after a limit of 20.
        EXPECT_TRUE(base::MainQueue::shared()->runUntil([] { return NSURLConnBlock::runningCount() == 0; }, 20));
        // An empty task on the serial queue returns only after the cache writes queued by finished
        // downloads have run.
        cacheQueue->sync([] {});
        driver.settle();
    }
    // Runs the main queue until `count` downloads are still running.
    void waitUntilRunning(size_t count) {
        // Returns once at most count downloads are left, so a test can look between two downloads.
        EXPECT_TRUE(
            base::MainQueue::shared()->runUntil([&] { return NSURLConnBlock::runningCount() <= count; }, 20));
        driver.settle();
    }
    std::string url(const std::string& path) { return service.url(path); }
    QString qurl(const std::string& path) { return QString::fromStdString(service.url(path)); }

    MoskAutoImageView* framedView(double x, double y) {
        // A view made with a frame has no spinner, as NoAddressShowsThePlaceholderAndNothingElse
        // checks.
        auto* view = new MoskAutoImageView(QRectF(x, y, 80, 60), screen->view());
        view->show();
        return view;
    }

    TempHome home;
    StandInService service;
    std::shared_ptr<base::SerialQueue> cacheQueue;
    toolkit::Window* window = nullptr;
    toolkit::ViewController* screen = nullptr;
    QImage placeholder;
};

TEST_F(RemoteImageViewTest, ACachedAddressShowsAtOnceWithoutADownload) {
    // Saved under one query and asked for under another: the cached file is found without the
    // query.
    KX_DataController::getInstance().saveResourceWithFileName(url("/pic/cached.png?t=1"), pngOf(Qt::blue));
    auto* view = new MoskAutoImageView(screen->view());
    toolkit::setFrame(view, 20, 100, 80, 60);
    view->show();
    // Another query of the same address shares the cached file.
    view->setImageURL(qurl("/pic/cached.png?t=2"));
    EXPECT_EQ(shownColour(view), QColor(Qt::blue));
    EXPECT_FALSE(view->activityView()->isAnimating());
    // Nothing started downloading, and the service saw no request.
    EXPECT_EQ(NSURLConnBlock::runningCount(), 0u);
    waitForDownloads();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(RemoteImageViewTest, ADownloadedPictureShowsAndIsFetchedOnce) {
    service.setResponse("GET", "/pic/a.png", picture(Qt::green, 0.3));
    auto* view = new MoskAutoImageView(screen->view());
    toolkit::setFrame(view, 20, 100, 80, 60);
    view->show();
    view->setImageURL(qurl("/pic/a.png?size=big"));
    // Until the reply comes, the placeholder shows and the spinner runs.
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_TRUE(view->activityView()->isAnimating());
    driver.settle();
    // The spinner is centred in 80 x 60: x = (80 - 20) / 2 = 30 and y = (60 - 20) / 2 = 20.
    EXPECT_TRUE(view->activityView()->isVisible());
    // The spinner sits 20 x 20 in the middle.
    EXPECT_EQ(toolkit::frame(view->activityView()), QRectF(30, 20, 20, 20));
    waitForDownloads();
    EXPECT_EQ(shownColour(view), QColor(Qt::green));
    EXPECT_FALSE(view->activityView()->isVisible());
    EXPECT_EQ(service.requests("/pic/a.png").at(0).target, "/pic/a.png?size=big");  // the address unchanged
    // The request kept its query, while the cache entry is found under the address without it.
    EXPECT_EQ(KX_DataController::getInstance().getResourceData(url("/pic/a.png")), pngOf(Qt::green));

    // Another view, the same address: from the cache.
    MoskAutoImageView* again = framedView(120, 100);
    again->setImageURL(qurl("/pic/a.png?size=big"));
    EXPECT_EQ(shownColour(again), QColor(Qt::green));
    waitForDownloads();
    // The second view was served from the cache, so the service saw one request.
    EXPECT_EQ(service.requestCount("/pic/a.png"), 1u);

    toolkit::setFrame(view, 20, 100, 100, 100);
    // The spinner follows a resize: (100 - 20) / 2 = 40 on both axes.
    EXPECT_EQ(toolkit::frame(view->activityView()), QRectF(40, 40, 20, 20));
}

TEST_F(RemoteImageViewTest, ALateResultChangesOnlyAViewStillShowingItsAddress) {
    service.setResponse("GET", "/pic/first.png", picture(Qt::red, 0.3));
    service.setResponse("GET", "/pic/second.png", picture(Qt::blue, 1.0));
    MoskAutoImageView* view = framedView(20, 100);
    view->setImageURL(qurl("/pic/first.png"));
    // The second address replaces the first before either reply arrives.
    view->setImageURL(qurl("/pic/second.png"));
    EXPECT_EQ(view->imageURL(), qurl("/pic/second.png"));

    // The first arrives: cached, not shown.
    waitUntilRunning(1);
    // The first reply comes after its shorter delay, leaving only the second running; the sync
    // waits for its cache write.
    cacheQueue->sync([] {});
    EXPECT_EQ(KX_DataController::getInstance().getResourceData(url("/pic/first.png")), pngOf(Qt::red));
    // Cached but not shown, since the view now shows the second address.
    EXPECT_EQ(view->image(), placeholder);
    waitForDownloads();
    EXPECT_EQ(shownColour(view), QColor(Qt::blue));

    // A late failure of a left address leaves the shown picture.
    service.setResponse("GET", "/pic/late.html",
                        [] {
                            StandInResponse reply = StandInResponse::bytes("<html>gone</html>", "text/html", 404);
                            reply.delay = 0.3;
                            return reply;
                        }());
    service.setResponse("GET", "/pic/third.png", picture(Qt::yellow));
    view->setImageURL(qurl("/pic/late.html"));
    // late.html is left at once for third.png, so its failure arrives after the view has moved on.
    view->setImageURL(qurl("/pic/third.png"));
    waitForDownloads();
    EXPECT_EQ(shownColour(view), QColor(Qt::yellow));
    // The address that gave no picture is remembered as giving none.
    EXPECT_EQ(KX_DataController::getInstance().getResourceData(url("/pic/late.html")), std::string(2, '\0'));
}

TEST_F(RemoteImageViewTest, FailuresLeaveThePlaceholder) {
    struct Case {
        const char* name;
        std::string address;
        std::optional<std::string> cached;  // what the cache keeps for it afterwards
    };
    service.setResponse("GET", "/pic/missing.png", StandInResponse::bytes("<html>not found</html>", "text/html", 404));
    service.setResponse("GET", "/pic/empty.png", StandInResponse::bytes("", "image/png"));
    // Only the first 40 bytes of the picture are sent, too few to decode.
    service.setResponse("GET", "/pic/cut.png", StandInResponse::bytes(pngOf(Qt::red).substr(0, 40), "image/png"));
    // A host a sender chose sends more than a picture's worth.
    service.setResponse("GET", "/pic/huge.png", StandInResponse::bytes(std::string(4096, 'x'), "image/png"));
    // Sets the picture limit to 1024, below the 4096 bytes the huge reply sends.
    ZarvoUserCacheManager::shareInstance().setAppObject(1024, PictureDownloadLimit::kSettingKey);
    // The case named no connection uses port 1 of the loopback. Error pages and pictures that do
    // not decode leave an entry in the cache; a reply past the limit, no connection and an empty
    // body leave none.
    const Case cases[] = {
        {"a reply past the picture limit", url("/pic/huge.png"), std::nullopt},
        {"no connection", "http://127.0.0.1:1/pic/x.png", std::nullopt},
        {"error page", url("/pic/missing.png"), std::string(2, '\0')},
        {"empty body", url("/pic/empty.png"), std::nullopt},
        {"cut-off picture", url("/pic/cut.png"), std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoskAutoImageView* view = framedView(20, 100);
        // A blue picture is set first, so the placeholder showing afterwards proves that the
        // failure replaced it.
        view->setImage(toolkit::ImageCodec::decode(QByteArray::fromStdString(pngOf(Qt::blue))));
        view->setImageURL(QString::fromStdString(c.address));
        waitForDownloads();
        EXPECT_EQ(view->image(), placeholder);
        EXPECT_EQ(KX_DataController::getInstance().getResourceData(c.address), c.cached);
        // Deleted each round, so each case starts with a new view.
        delete view;
    }
    // The limit is removed so that the later checks in this test download without it.
    ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(PictureDownloadLimit::kSettingKey);
    // A view of its own placeholder shows that instead.
    MoskAutoImageView* own = framedView(20, 100);
    // setDefaultImage replaces the fixture's placeholder for this view, both while loading and
    // after the failure.
    own->setDefaultImage(toolkit::ImageCodec::decode(QByteArray::fromStdString(pngOf(Qt::magenta))));
    own->setImageURL(qurl("/pic/missing.png"));
    EXPECT_EQ(shownColour(own), QColor(Qt::magenta));
    waitForDownloads();
    EXPECT_EQ(shownColour(own), QColor(Qt::magenta));
}

TEST_F(RemoteImageViewTest, NoAddressShowsThePlaceholderAndNothingElse) {
    service.setResponse("GET", "/pic/a.png", picture(Qt::green));
    MoskAutoImageView* view = framedView(20, 100);
    EXPECT_EQ(view->activityView(), nullptr);  // made with a frame: no spinner
    view->setImageURL(qurl("/pic/a.png"));
    waitForDownloads();
    // An empty address shows the placeholder but keeps the last address and starts no download.
    view->setImageURL(QString());
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(view->imageURL(), qurl("/pic/a.png"));
    waitForDownloads();
    EXPECT_EQ(service.requestCount("/pic/a.png"), 1u);
}

TEST_F(RemoteImageViewTest, ADownloadReportsItsBytesOnceAndEnds) {
    // A 500 status with a body, then an empty body, then no connection at all.
    service.setResponse("GET", "/data", StandInResponse::bytes("hello", "text/plain", 500));
    service.setResponse("GET", "/nothing", StandInResponse::bytes("", "text/plain"));
    std::vector<std::optional<base::Value>> results;
    // Records each callback result in order, so three requests must give three entries.
    auto record = [&](const std::optional<base::Value>& result) { results.push_back(result); };
    NSURLConnBlock::requestImageWithUrlStr(url("/data"), record);
    waitForDownloads();
    NSURLConnBlock::requestImageWithUrlStr(url("/nothing"), record);
    waitForDownloads();
    NSURLConnBlock::requestImageWithUrlStr("http://127.0.0.1:1/none", record);
    waitForDownloads();
    ASSERT_EQ(results.size(), 3u);
    ASSERT_TRUE(results[0]);
    // The result holds the requested address under UrlStr and the body bytes under ResultData.
    EXPECT_EQ((*results[0])["UrlStr"], url("/data"));
    const base::Bytes& bytes = (*results[0])["ResultData"].get_binary();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");  // the status is not looked at
    ASSERT_TRUE(results[1]);
    // An empty body gives an empty value rather than no value; only the failed connection gives
    // none.
    EXPECT_TRUE(results[1]->empty());
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(NSURLConnBlock::runningCount(), 0u);
}

TEST_F(RemoteImageViewTest, ARowOfPicturesAsAPersonSeesIt) {
    service.setResponse("GET", "/pic/green.png", picture(Qt::darkGreen));
    KX_DataController::getInstance().saveResourceWithFileName(url("/pic/cached.png"), pngOf(Qt::darkBlue));
    MoskAutoImageView* cached = framedView(20, 100);
    MoskAutoImageView* downloaded = framedView(110, 100);
    MoskAutoImageView* failed = framedView(200, 100);
    // Built without a frame, so unlike the three framed views it has a spinner.
    auto* loading = new MoskAutoImageView(screen->view());
    toolkit::setFrame(loading, 290, 100, 60, 60);
    loading->show();
    service.setResponse("GET", "/pic/slow.png", picture(Qt::red, 1.0));
    cached->setImageURL(qurl("/pic/cached.png"));
    downloaded->setImageURL(qurl("/pic/green.png"));
    failed->setImageURL("http://127.0.0.1:1/pic/none.png");
    loading->setImageURL(qurl("/pic/slow.png"));
    // Waits until only the slow download runs, so the cached, downloaded and failed views have
    // settled.
    waitUntilRunning(1);
    driver.advance(0.25);  // the spinner turns on the clock
    // Saves the window as a PNG; the check only asks that the file can be read back as an image.
    const QString path = qttest::ScreenDriver::savePng(window, "remote_image_views");
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_TRUE(loading->activityView()->isAnimating());
}

}  // namespace
