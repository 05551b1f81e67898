// The IM manager's application on the screens: the badge in the window
// titles, the root screen moved by the window shake on the virtual clock,
// pictures from the artwork, the tiled canvas and the date words.
#include "app/platform/ZarvoImApplication.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/web/SharedCookieStorage.h"
#include "im/platform/QtImGraphics.h"
#include "qtsupport/ScreenTest.h"
#include "store/LocalCalendar.h"
#include "store/ScopedTimeZone.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/screens/ViewController.h"

#include <QNetworkCookie>

#include <limits>

namespace {

using Point = ImApplication::Point;

class ZarvoImApplicationTest : public qttest::ScreenTest {
protected:
    // Puts the badge back to 0 so a count left by one test does not reach the next test's window
    // titles.
    void TearDown() override {
        application.setApplicationIconBadgeNumber(0);
        ScreenTest::TearDown();
    }
    ZarvoImApplication application;
};

TEST_F(ZarvoImApplicationTest, BadgeRoundTripsInTheWindowTitlesAndStaysInRange) {
    toolkit::Window* window = makeWindow();
    application.setApplicationIconBadgeNumber(7);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 7);
    // The badge count is clamped to the int range: 7 reads back as 7 and titles the window "Zarvo
    // (7)", -3 becomes 0 and the title loses its count, and 1 << 40 (1099511627776) becomes
    // 2147483647.
    EXPECT_EQ(window->windowTitle(), "Zarvo (7)");
    application.setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(window->windowTitle(), "Zarvo");
    application.setApplicationIconBadgeNumber(int64_t(1) << 40);
    EXPECT_EQ(application.applicationIconBadgeNumber(), std::numeric_limits<int>::max());
}

// With no current app delegate there is no root screen to move, yet the animated move still calls
// its completion once.
TEST_F(ZarvoImApplicationTest, WithoutAWindowTheOriginIsZeroAndAMoveOnlyCompletes) {
    ASSERT_EQ(VelkoUGCAppDelegate::current(), nullptr);
    application.setRootViewOrigin({0, -12});
    // The origin set to (0, -12) is not kept and reads back as (0, 0).
    EXPECT_EQ(application.rootViewOrigin(), (Point{0, 0}));
    int completed = 0;
    application.animateRootViewOrigin({0, -12}, 0.1, [&] { ++completed; });
    driver.settle();
    EXPECT_EQ(completed, 1);
    driver.advance(1);
    // A further second on the clock adds no second call.
    EXPECT_EQ(completed, 1);
}

// The delegate's window is key and visible, so its root screen is the one moved, and the origin
// goes straight into that screen's frame top-left.
TEST_F(ZarvoImApplicationTest, TheShakeMovesTheMainWindowsRootScreenOnTheClock) {
    VelkoUGCAppDelegate app;
    toolkit::Window* window = app.makeWindow();
    auto* root = new toolkit::ViewController;
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver.settle();

    application.setRootViewOrigin({0, -10});
    EXPECT_EQ(application.rootViewOrigin(), (Point{0, -10}));
    EXPECT_EQ(toolkit::frame(root).topLeft(), QPointF(0, -10));
    const QSizeF size = toolkit::frame(root).size();

    int completed = 0;
    // A 0.2 s move from -10 to 10: at 0.1 s it is unfinished and strictly between the two ends,
    // and by 0.3 s it has finished once, exactly at the target.
    application.animateRootViewOrigin({0, 10}, 0.2, [&] { ++completed; });
    driver.advance(0.1);
    EXPECT_EQ(completed, 0);
    const Point midway = application.rootViewOrigin();
    EXPECT_GT(midway.y, -10);
    EXPECT_LT(midway.y, 10);
    driver.advance(0.2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(application.rootViewOrigin(), (Point{0, 10}));
    EXPECT_EQ(toolkit::frame(root).size(), size) << "only the origin moves";
    driver.advance(1);
    EXPECT_EQ(completed, 1);
}

// Names are looked up in the shared image bundle, so the picture equals the bundle's image of that
// name.
TEST_F(ZarvoImApplicationTest, PicturesByNameComeFromTheArtwork) {
    const ImImagePtr picture = application.imageNamed("Action_Refresh");
    ASSERT_TRUE(picture);
    const QImage bundled = toolkit::ImageBundle::shared().image("Action_Refresh");
    EXPECT_EQ(QtImGraphics::imageOf(picture), bundled);
    EXPECT_GT(picture->width(), 0);

    // An unknown name gives null and is recorded in the bundle's missing names, which must then
    // hold that name alone.
    EXPECT_EQ(application.imageNamed("no_such_picture"), nullptr);
    EXPECT_EQ(toolkit::ImageBundle::shared().takeMissing(), QStringList{"no_such_picture"});
}

// The canvas is sized in points but drawn in pixels. At scale 2 the 100 by 60 canvas is 200 by 120
// pixels and the tile fills the rect 0 to 50 wide, so pixel (40, 60) is red and (160, 60), outside
// the rect, stays white.
TEST_F(ZarvoImApplicationTest, TilesAreDrawnAtTheScreensScale) {
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const auto tile = std::make_shared<QtImGraphics::Picture>(red);
    const ImImagePtr canvas = application.drawTiles(100, 60, {{0, 0, 50, 60}}, tile);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width(), 100);
    EXPECT_EQ(canvas->height(), 60);
    const QImage image = QtImGraphics::imageOf(canvas);
    const double scale = toolkit::Screen::scale();
    EXPECT_EQ(image.size(), QSize(int(100 * scale), int(60 * scale)));
    EXPECT_EQ(image.pixelColor(int(20 * scale), int(30 * scale)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(int(80 * scale), int(30 * scale)), QColor(Qt::white));
}

TEST_F(ZarvoImApplicationTest, DatesAreTodayOrYesterdayInTheStringTablesWords) {
    // The fixed time zone makes the local calendar days the same on every machine.
    ScopedTimeZone zone(ScopedTimeZone::kChina);
    const double now = LocalCalendar::makeTime(2024, 3, 15, 14, 30);
    struct Case {
        double date;
        const char* expected;
    } cases[] = {
        {LocalCalendar::makeTime(2024, 3, 15, 9, 5), "今天 09:05"},
        {LocalCalendar::makeTime(2024, 3, 14, 22, 15), "昨天 22:15"},
        {LocalCalendar::makeTime(2024, 3, 12, 8, 0), "2024-03-12 08:00"},
    };
    // Now is 14:30: a time that morning gets the first word, one the evening before gets the
    // second, and one three days back gets the full date and time.
    for (const auto& c : cases) EXPECT_EQ(application.formattedDateDescription(c.date, now), c.expected);
}

}  // namespace

namespace {

TEST_F(ZarvoImApplicationTest, LoginCookiesReachTheWebPagesAndLeaveThem) {
    // Reads the shared cookie store for the domain and answers "(none)" when the cookie is absent.
    auto named = [](const char* name) {
        for (const QNetworkCookie& cookie : SharedCookieStorage::shared().cookiesForDomain(".app.localhost"))
            if (cookie.name() == name) return cookie.value().toStdString();
        return std::string("(none)");
    };
    application.setWebCookie(".app.localhost", "_u", "alice", "/");
    application.setWebCookie(".app.localhost", "_k", "K-1", "/");
    EXPECT_EQ(named("_u"), "alice");
    EXPECT_EQ(named("_k"), "K-1");
    // Deleting one cookie leaves the other in place.
    application.deleteWebCookie(".app.localhost", "_k", "/");
    EXPECT_EQ(named("_k"), "(none)");
    EXPECT_EQ(named("_u"), "alice");
    // The last delete leaves no cookie of this test behind.
    application.deleteWebCookie(".app.localhost", "_u", "/");
}

}  // namespace
