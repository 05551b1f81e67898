// The live location share screen on its own: starting and joining, the own
// position every 5 s from the NMEA replay with its heading, the others'
// markers and the head-image strip as positions and quits come, hiding and
// showing again, leaving; the participant marker; the map base screen.
#include "chat/location/LocationTestSupport.h"

#include "chat/location/controls/MapImageButton.h"
#include "chat/location/geo/CoordinateConverter.h"
#include "chat/location/geo/SharePosition.h"
#include "chat/location/map/MapAnnotationView.h"
#include "chat/location/map/MapView.h"
#include "input/panels/IdleTimer.h"
#include "chat/location/screens/BaseMapViewController.h"
#include "chat/location/screens/MyAnnotation.h"
#include "chat/location/screens/ShareLocationUserImageView.h"
#include "chat/location/screens/ShareLocationViewController.h"
#include "chat/location/search/GeoSearch.h"

#include "app/navigation/ZarvoNavController.h"
#include "general/controls/ProgressHUD.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QScrollArea>

#include <regex>

namespace {

namespace N = ImNotifications;

// Records every message-update and end-share notification posted during a test; the observers are
// registered under this fixture and removed before the base teardown.
class ShareScreenTest : public locationtest::LocationScreenTest {
protected:
    void SetUp() override {
        LocationScreenTest::SetUp();
        auto& center = base::NotificationCenter::defaultCenter();
        for (const char* name : {N::kNotificationMessageUpdate, N::kEndShareLocation}) {
            center.addObserver(name, [this](const base::Notification& note) { posted.push_back(note); }, this);
        }
    }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        LocationScreenTest::TearDown();
    }
    // Presents a new share screen for the chat with bob over a root controller in a new window;
    // without an id, the screen makes its own share id.
    ShareLocationViewController* open(const std::string& shareId = {}) {
        window = makeWindow();
        host = new ZarvoViewController;
        window->setRootViewController(host);
        share = new ShareLocationViewController;
        share->setUserId("bob@localhost");
        if (!shareId.empty()) share->setShareLocationId(shareId);
        // The host is set as keeper; the hiding test later presents this same screen again from
        // the host after it was dismissed.
        share->setKeeper(host);
        host->presentViewController(share, false);
        driver.settle();
        return share;
    }
    // A position as the IM manager announces it.
    void position(const std::string& from, const std::string& shareId, const LocationCoordinate2D& gcj,
                  double direction, const std::string& to = "alice@localhost") {
        // The position is converted with getBaiduFromGaodeForLocationCoordinate before it is sent,
        // yet the tests expect the markers at the unconverted values to within 1e-6.
        const LocationCoordinate2D bd = CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(gcj);
        auto message = std::make_shared<Message>();
        message->from = from;
        message->to = to;
        message->messageType = 2;
        message->messageDirection = Message::kIncoming;
        message->message = SharePosition{bd.latitude, bd.longitude, direction}.toJson();
        base::Notification note = N::messageNotification(N::kShareLocationInfo, from, message);
        // The share id travels in userInfo; the screen must ignore a position with another id, or
        // one addressed to another user.
        note.userInfo["shareId"] = shareId;
        base::NotificationCenter::defaultCenter().post(note);
        driver.settle();
    }
    void quit(const std::string& who) {
        base::NotificationCenter::defaultCenter().post(N::kQuitShareLocation, who);
        driver.settle();
    }
    // Picks out the recorded notifications with one name, in the order they were posted.
    std::vector<base::Notification> named(const char* name) const {
        std::vector<base::Notification> out;
        for (const auto& note : posted)
            if (note.name == name) out.push_back(note);
        return out;
    }

    toolkit::Window* window = nullptr;
    ZarvoViewController* host = nullptr;
    ShareLocationViewController* share = nullptr;
    std::vector<base::Notification> posted;
};

TEST_F(ShareScreenTest, StartingShowsTheStartMessageAndLeavingAloneEndsTheShare) {
    open();
    // The id of the started share is 32 upper-case hex digits.
    const std::string id = share->shareLocationId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}")));
    // The open chat hears of the start message at once (after the manager's
    // time row).
    MessagePtr start;
    // Every update must be for the chat with bob; the one of type 8192 has to carry the share id
    // in its extra information.
    for (const auto& update : named(N::kNotificationMessageUpdate)) {
        EXPECT_EQ(update.object, "bob@localhost");
        if (N::messageOf(update) && N::messageOf(update)->messageType == 8192) start = N::messageOf(update);
    }
    ASSERT_TRUE(start);
    EXPECT_NE(start->extendInformation.find(id), std::string::npos);
    // The share is this user's: the manager takes joins to it.
    EXPECT_EQ(KX_IMManager::sharedInstance()->getShareLocationFromIdByShareLocationId(id), ownJid());
    // The idle timer stays disabled while the screen is open and is enabled again after it closes.
    EXPECT_TRUE(IdleTimer::disabled());
    EXPECT_EQ(share->progressHUD()->detailsLabelText(), QString::fromUtf8("正在定位，请稍后..."));

    // Closing when nobody else is in the share posts exactly one end notification, with the share
    // id as its object, and dismisses the screen.
    ASSERT_TRUE(driver.tap("closeBtn"));
    driver.advance(1);
    const auto ends = named(N::kEndShareLocation);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].object, id);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_FALSE(IdleTimer::disabled());
}

TEST_F(ShareScreenTest, TheOwnPositionGoesOutOncePerFixThenRestsFiveSeconds) {
    open();
    EXPECT_FALSE(share->currentHeading());
    std::vector<LocationCoordinate2D> seen;
    // Twelve one-second steps, recording the own marker's coordinate each time it changes.
    for (int second = 0; second < 12; ++second) {
        driver.advance(1);
        if (auto mine = share->annotationForUserId(ownJid())) {
            if (seen.empty() || seen.back() != mine->coordinate()) seen.push_back(mine->coordinate());
        }
    }
    // First fix after a second, then one each five seconds.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_GT(seen.back().longitude, seen.front().longitude);
    // The first fix set a region of 500 m around it.
    EXPECT_FALSE(share->progressHUD()->isVisible());
    // The log's course is the heading; it travels with the next position.
    ASSERT_TRUE(share->currentHeading());
    // The log's heading starts at 70° and turns right, so by now it is larger.
    EXPECT_GT(*share->currentHeading(), 70);
    auto* marker = share->markerViewForUserId(ownJid())->findChild<ShareLocationUserImageView*>();
    ASSERT_TRUE(marker);
    // The own marker points the same way as the current heading.
    EXPECT_NEAR(marker->direction(), *share->currentHeading(), 1e-6);
    EXPECT_EQ(share->participants(), std::vector<std::string>{ownJid()});
    EXPECT_EQ(share->userCountLabel()->text(), QString::fromUtf8("1人在共享位置"));
}

TEST_F(ShareScreenTest, TheFirstFixAloneShowsFiveHundredMetres) {
    open();
    driver.advance(1.5);
    const CoordinateRegion region = share->mapView()->region();
    // Measures the region's north-south and east-west extents in metres and keeps the smaller one;
    // the view's shape makes one extent larger, so the smaller must be about 500 m, within 5 m.
    const double across = std::min(CoordinateRegion::distance({region.center.latitude - region.latitudeDelta / 2, region.center.longitude},
                                                               {region.center.latitude + region.latitudeDelta / 2, region.center.longitude}),
                                   CoordinateRegion::distance({region.center.latitude, region.center.longitude - region.longitudeDelta / 2},
                                                              {region.center.latitude, region.center.longitude + region.longitudeDelta / 2}));
    EXPECT_NEAR(across, 500, 5);
}

TEST_F(ShareScreenTest, OthersComeMoveAndLeaveByTheirOwnPositions) {
    open("S1");
    // One and a half seconds lets the first own fix arrive before others join.
    driver.advance(1.5);
    ASSERT_EQ(share->participants(), std::vector<std::string>{ownJid()});
    position("bob@localhost", "S1", {39.9165, 116.4050}, 180);
    ASSERT_TRUE(share->annotationForUserId("bob@localhost"));
    EXPECT_NEAR(share->annotationForUserId("bob@localhost")->coordinate().latitude, 39.9165, 1e-6);
    // The marker's heading is taken straight from the message's direction.
    EXPECT_NEAR(share->annotationForUserId("bob@localhost")->headingDirection, 180, 1e-9);
    EXPECT_EQ(share->userCountLabel()->text(), QString::fromUtf8("2人在共享位置"));

    // Another share's position, or one for someone else, moves nothing.
    position("bob@localhost", "S2", {39.93, 116.42}, 0);
    position("bob@localhost", "S1", {39.93, 116.42}, 0, "carol@localhost");
    EXPECT_NEAR(share->annotationForUserId("bob@localhost")->coordinate().latitude, 39.9165, 1e-6);

    // The same participant again: one marker, moved.
    position("bob@localhost", "S1", {39.9170, 116.4060}, 90);
    // Two annotations, the own and bob's: a repeated position moves bob's marker instead of adding
    // a new one.
    EXPECT_EQ(share->mapView()->annotations().size(), 2u);
    EXPECT_NEAR(share->annotationForUserId("bob@localhost")->coordinate().longitude, 116.4060, 1e-6);
    // The marker turns over time, so 0.4 s passes before its direction is read.
    driver.advance(0.4);
    auto* bobMarker = share->markerViewForUserId("bob@localhost")->findChild<ShareLocationUserImageView*>();
    EXPECT_NEAR(bobMarker->direction(), 90, 1e-6);

    position("carol@localhost", "S1", {39.9140, 116.4080}, 0);
    EXPECT_EQ(share->participants(), (std::vector<std::string>{ownJid(), "bob@localhost", "carol@localhost"}));
    EXPECT_EQ(share->userCountLabel()->text(), QString::fromUtf8("3人在共享位置"));
    // The strip is 60 points per participant plus 10: 3 × 60 + 10 = 190.
    EXPECT_EQ(toolkit::frame(share->userListView()).width(), 3 * 60 + 10);

    // A tap on an entry past the strip's end does nothing; on carol's, the
    // map goes to her.
    driver.advance(0.5);
    const LocationCoordinate2D before = share->mapView()->centerCoordinate();
    // After this call, the centre must stay exactly where it was.
    share->tapGesHandle(1003);
    driver.advance(0.5);
    EXPECT_EQ(share->mapView()->centerCoordinate(), before);
    ASSERT_TRUE(driver.tap("userListEntry2"));
    driver.advance(0.5);
    // Tapping carol's entry centres the map on her position.
    EXPECT_NEAR(share->mapView()->centerCoordinate().latitude, 39.9140, 1e-6);

    quit("bob@localhost");
    // A quit removes bob's marker and brings the count back to two.
    EXPECT_FALSE(share->annotationForUserId("bob@localhost"));
    EXPECT_EQ(share->userCountLabel()->text(), QString::fromUtf8("2人在共享位置"));
    // Its marker view waits in the cache for a return.
    ASSERT_TRUE(share->markerViewForUserId("bob@localhost"));
    EXPECT_FALSE(share->markerViewForUserId("bob@localhost")->isVisible());
    // When bob sends a position again, his cached marker view is the one the map shows.
    position("bob@localhost", "S1", {39.9171, 116.4061}, 0);
    EXPECT_EQ(share->mapView()->viewForAnnotation(share->annotationForUserId("bob@localhost")),
              share->markerViewForUserId("bob@localhost"));
    // The last other one leaving leaves the screen open with the own marker.
    quit("bob@localhost");
    quit("carol@localhost");
    EXPECT_EQ(share->participants(), std::vector<std::string>{ownJid()});
    // The screen stays presented.
    EXPECT_TRUE(host->presentedViewController());
}

TEST_F(ShareScreenTest, HidingStopsThePositionsAndShowingAgainResumesThem) {
    open("S1");
    driver.advance(1.5);
    ASSERT_TRUE(share->annotationForUserId(ownJid()));
    // Hiding turns off the user location and heading updates, so the own marker stays at hiddenAt
    // through ten seconds.
    ASSERT_TRUE(driver.tap("smallBtn"));
    driver.advance(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_FALSE(share->mapView()->showsUserLocation());
    EXPECT_FALSE(share->isHeadingUpdating());
    const LocationCoordinate2D hiddenAt = share->annotationForUserId(ownJid())->coordinate();
    for (int second = 0; second < 10; ++second) driver.advance(1);
    EXPECT_EQ(share->annotationForUserId(ownJid())->coordinate(), hiddenAt);

    // The kept screen again: the same share, positions once more.
    host->presentViewController(share, false);
    driver.settle();
    // Shown again, the screen keeps the same share id.
    EXPECT_EQ(share->shareLocationId(), "S1");
    EXPECT_TRUE(share->mapView()->showsUserLocation());
    driver.advance(2);
    // Two seconds are enough for a fresh fix to move the own marker.
    EXPECT_NE(share->annotationForUserId(ownJid())->coordinate(), hiddenAt);
    // No second start or join.
    for (const auto& update : named(N::kNotificationMessageUpdate)) EXPECT_NE(N::messageOf(update)->messageType, 8192);
}

TEST_F(ShareScreenTest, TheScreenWithTwoMarkers) {
    open("S1");
    driver.advance(1.5);
    position("bob@localhost", "S1", {39.9163, 116.4052}, 200);
    driver.advance(1);
    ASSERT_EQ(share->participants().size(), 2u);
    // Saves a picture of the whole window with the own marker and bob's.
    qttest::ScreenDriver::savePng(window, "location_share_two_markers");
}

TEST(ShareLocationMarker, OwnAndOthersDotsAndTheTurn) {
    // The own marker is made with the IM manager's last jid and the other with another jid; this
    // choice decides which dot and heading images each marker uses.
    ShareLocationUserImageView mine(KX_IMManager::sharedInstance()->getLastJid());
    ShareLocationUserImageView other("somebody-else@localhost");
    EXPECT_EQ(mine.dotImageName(), "locationSharing_Icon_MySelf.png");
    EXPECT_EQ(mine.headingImageName(), "locationSharing_Icon_Myself_Heading.png");
    EXPECT_EQ(other.dotImageName(), "locationSharing_Icon_Friend.png");
    EXPECT_EQ(other.headingImageName(), "locationSharing_Icon_Friend_Heading.png");
    // A 63 by 63 background, and a 40 by 40 head image inset at (10.5, 8) and rounded with a
    // radius of 20.
    EXPECT_EQ(toolkit::frame(mine.userHeadBgImgView()), QRectF(0, 0, 63, 63));
    EXPECT_EQ(toolkit::frame(mine.userHeadImgView()), QRectF(10.5, 8, 40, 40));
    EXPECT_EQ(mine.userHeadImgView()->cornerRadius(), 20);
    // The dot's centre, about which it turns, stands 4.5 points above the point.
    EXPECT_EQ(mine.carrierAnchor().y() + ShareLocationUserImageView::markerFrame().top(), -4.5);
    // The turn is animated: after 0.15 s the direction lies between 0 and 90, and after 0.35 s in
    // all it has reached 90 exactly.
    mine.updateDirectionTo(90);
    qttest::ScreenDriver::advance(0.15);
    EXPECT_GT(mine.direction(), 0);
    EXPECT_LT(mine.direction(), 90);
    qttest::ScreenDriver::advance(0.2);
    EXPECT_EQ(mine.direction(), 90);
}

// Uses the shared setup only, with no fixture state of its own.
class MapBaseScreenTest : public locationtest::LocationScreenTest {};

TEST_F(MapBaseScreenTest, TheStartRegionOnceAndAFullTearDownOnBack) {
    toolkit::Window* window = makeWindow();
    auto* root = new ZarvoViewController;
    auto* nav = new ZarvoNavController(root);
    window->setRootViewController(nav);
    auto* screen = new BaseMapViewController;
    screen->setTitle("Map");
    nav->pushViewController(screen, false);
    driver.advance(0.5);
    // Once shown, the screen no longer counts as being at its first appearance.
    EXPECT_FALSE(screen->isFirstAppear());
    // The visible rect must be centred on kStartRect to within one map unit, and be at least as
    // large.
    const MapRect shown = screen->mapView()->visibleMapRect();
    EXPECT_NEAR(shown.center().x, BaseMapViewController::kStartRect.center().x, 1);
    EXPECT_NEAR(shown.center().y, BaseMapViewController::kStartRect.center().y, 1);
    EXPECT_GE(shown.width, BaseMapViewController::kStartRect.width - 1);
    EXPECT_GE(shown.height, BaseMapViewController::kStartRect.height - 1);
    ASSERT_TRUE(driver.findByText("Back"));

    // Adds an annotation so the return action has something to clear.
    screen->mapView()->addAnnotation(std::make_shared<MyAnnotation>(LocationCoordinate2D{40, 116.3}, "t", "s"));
    // returnAction clears the annotations, drops the map's and the search's delegates, and turns
    // off user location; the pop back to the root finishes within the second advanced afterwards.
    screen->returnAction();
    EXPECT_TRUE(screen->mapView()->annotations().empty());
    EXPECT_FALSE(screen->mapView()->delegate());
    EXPECT_FALSE(screen->mapView()->showsUserLocation());
    EXPECT_FALSE(screen->search()->delegate());
    driver.advance(1);
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
