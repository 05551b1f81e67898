// The location picker in send mode (the user located from the NMEA replay,
// the places around from the stand-in's geocoder, a place chosen and handed
// to the chat as a type-16 message with the map's snapshot) and in view mode.
#include "chat/location/LocationTestSupport.h"

#include "chat/location/controls/MapImageButton.h"
#include "chat/location/geo/CoordinateConverter.h"
#include "chat/location/map/MapCalloutView.h"
#include "chat/location/map/MapView.h"
#include "chat/location/platform/ZarvoMapServices.h"
#include "chat/location/screens/LocationCell.h"
#include "chat/location/screens/UserLocationViewController.h"
#include "chat/location/screens/UserLocationViewControllerDelegate.h"

#include "app/navigation/ZarvoViewController.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/ZarvoMsgBaseVCDelegate.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

using locationtest::waitUntil;

// The chat screen under the picker, as far as the picker talks to it.
class PickerHost : public ZarvoViewController, public ZarvoMsgBaseVCDelegate, public UserLocationViewControllerDelegate {
public:
    // One record per sendMessage call, kept in call order, so a test can check how many messages
    // the picker handed to the chat, their type and the info JSON that went with them.
    struct Sent {
        std::string text;
        std::string info;
        int32_t type;
    };
    // Records the message instead of sending it; the picker's send path ends here, and the tests
    // read `sent` afterwards.
    void sendMessage(const std::string& text, const std::string& info, int32_t type) override {
        sent.push_back({text, info, type});
    }
    // Collects each address info the picker reports through its location delegate; the sending
    // test expects exactly one, with the chosen place's coordinate and full address.
    void UserLocationViewControllerShouldSendAdressInfo(UserLocationViewController&, const MapAdressInfo& info) override {
        told.push_back(info);
    }
    std::vector<Sent> sent;
    std::vector<MapAdressInfo> told;
};

// Rounds to six decimals, as the picker writes coordinates into its info JSON and marker link, so
// the tests can compare text with text: 39.9213374 becomes "39.921337".
std::string pickerSixDecimals(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

// Opens the picker or viewer over a host screen and drives it through the service's regeo
// endpoint, which the tests can hold, release and count.
class LocationPickerTest : public locationtest::LocationScreenTest {
protected:
    // Both delegates are set before the picker is presented, so anything it reports once it is
    // shown reaches the host; with no screen given, a fresh picker in send mode is opened.
    UserLocationViewController* open(UserLocationViewController* screen = nullptr) {
        window = makeWindow();
        host = new PickerHost;
        window->setRootViewController(host);
        picker = screen ? screen : new UserLocationViewController;
        picker->setDelegate(host);
        picker->setLocationDelegate(host);
        host->presentViewController(picker, false);
        driver.settle();
        return picker;
    }
    // The tips label carries the screen's state text, so it serves as the title the tests check.
    QString title() const { return picker->tipsLabel()->text(); }
    // Each search the picker starts is one regeo request, so this count is the number of searches
    // so far.
    size_t searches() const { return service_.requestCount(MapEndpoints::kRegeoPath); }
    // Located, and the first answer listed.
    void locateAndList() {
        // 1.5 s of driver time lets the replayed fix arrive; the wait then lasts until the first
        // answer is listed, and half a second more lets the screen run on before the test acts.
        driver.advance(1.5);
        ASSERT_TRUE(waitUntil([&] { return picker->status() == UserLocationViewController::kListed; }));
        driver.advance(0.5);
    }
    // Presses at (150, 120), moves in four equal steps with the left button held, so the map sees
    // a drag and not a tap, then releases at the full offset: dx = -60 moves by -15, -30, -45,
    // -60.
    void drag(int dx, int dy) {
        MapView* map = picker->mapView();
        const QPoint from(150, 120);
        QTest::mousePress(map, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from) + QPointF(dx * step / 4.0, dy * step / 4.0),
                             map->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(map, &move);
        }
        QTest::mouseRelease(map, Qt::LeftButton, {}, from + QPoint(dx, dy));
        driver.settle();
    }
    // The cast holds only while the picker's table fills its rows with LocationCell.
    LocationCell* row(int index) {
        return static_cast<LocationCell*>(picker->mainTableView()->cellForRowAtIndexPath({0, index}));
    }

    toolkit::Window* window = nullptr;
    PickerHost* host = nullptr;
    UserLocationViewController* picker = nullptr;
};

// Holding the regeo answer keeps the screen in its second state long enough to read the title in
// between.
TEST_F(LocationPickerTest, TheFirstAnswerListsThePlacesAroundTheUser) {
    service_.hold(MapEndpoints::kRegeoPath);
    open();
    EXPECT_EQ(title(), QString::fromUtf8("正在定位，请稍等..."));
    driver.advance(1.5);
    EXPECT_EQ(title(), QString::fromUtf8("正在获取周边信息..."));
    service_.release(MapEndpoints::kRegeoPath);
    ASSERT_TRUE(waitUntil([&] { return picker->status() == UserLocationViewController::kListed; }));
    driver.advance(0.5);
    EXPECT_EQ(title(), QString::fromUtf8("我的位置"));
    EXPECT_TRUE(picker->myAddressBtn()->isSelected());
    // One search, at the fix, with the service's own radius.
    ASSERT_EQ(searches(), 1u);
    // The first search carries no radius, so the service's own applies.
    EXPECT_FALSE(service_.requests(MapEndpoints::kRegeoPath).front().queryValue("radius"));
    const auto& places = picker->dataSource();
    ASSERT_GE(places.size(), 5u);
    // The first place names the fix itself: its name begins with the district text, its address is
    // empty and it lies within 1 cm of the replayed fix.
    EXPECT_EQ(places[0].name.rfind("北京市东城区", 0), 0u);
    EXPECT_TRUE(places[0].address.empty());
    EXPECT_LT(CoordinateRegion::distance(places[0].location, {39.915, 116.404}), 0.01);
    EXPECT_TRUE(row(0)->isCellSelected());
    EXPECT_FALSE(row(1)->isCellSelected());
    EXPECT_EQ(row(1)->titleLabel()->text(), QString::fromStdString(places[1].name));
    // The detail line is the district text followed by the place's own address.
    EXPECT_EQ(row(1)->detailLabel()->text(), QString::fromStdString("北京市东城区" + places[1].address));
    // The first place is pinned, its callout open.
    ASSERT_EQ(picker->mapView()->annotations().size(), 1u);
    EXPECT_EQ(picker->mapView()->calloutView()->title(), QString::fromStdString(places[0].name));
    qttest::ScreenDriver::savePng(window, "location_picker_list");
}

// A pan clears the list and searches again at the new centre with a radius of 2500; the title then
// changes and the own-position button is no longer selected.
TEST_F(LocationPickerTest, PansSearchAnewButTheChangeAfterChoosingARowDoesNot) {
    open();
    locateAndList();
    service_.hold(MapEndpoints::kRegeoPath);
    drag(-60, -40);
    EXPECT_EQ(picker->status(), UserLocationViewController::kLocating);
    EXPECT_TRUE(picker->dataSource().empty());
    service_.release(MapEndpoints::kRegeoPath);
    ASSERT_TRUE(waitUntil([&] { return picker->status() == UserLocationViewController::kListed; }));
    ASSERT_EQ(searches(), 2u);
    EXPECT_EQ(service_.requests(MapEndpoints::kRegeoPath).back().queryValue("radius"), "2500");
    EXPECT_EQ(title(), QString::fromUtf8("位置"));
    EXPECT_FALSE(picker->myAddressBtn()->isSelected());

    // Choosing a row moves the selection mark and the callout to that place.
    ASSERT_TRUE(driver.tap(row(2)));
    EXPECT_EQ(picker->selectIndex(), 2);
    EXPECT_TRUE(row(2)->isCellSelected());
    EXPECT_FALSE(row(0)->isCellSelected());
    EXPECT_EQ(picker->mapView()->calloutView()->title(), QString::fromStdString(picker->dataSource()[2].name));
    driver.advance(0.5);
    // The first map change after a choice starts no search, while the next drag does, which the
    // count against this baseline shows.
    const size_t before = searches();
    // The change that follows a choice is taken as the choice's own.
    drag(30, 30);
    driver.advance(0.5);
    EXPECT_EQ(searches(), before);
    drag(30, 30);
    ASSERT_TRUE(waitUntil([&] { return searches() == before + 1 && picker->status() == UserLocationViewController::kListed; }));

    // Back to the own position: its search, its title.
    ASSERT_TRUE(driver.tap("myAddressBtn"));
    driver.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return searches() == before + 2 && picker->status() == UserLocationViewController::kListed; }));
}

// A key set before the screen opens goes with the search as the "key" query value; it is reset
// afterwards so later tests in the process do not send it.
TEST_F(LocationPickerTest, TheKeyTheLaunchHandsOverGoesWithEverySearch) {
    ZarvoMapServices::install();
    MapServices::setApiKey("K-launch");
    open();
    locateAndList();
    ASSERT_GE(searches(), 1u);
    EXPECT_EQ(service_.requests(MapEndpoints::kRegeoPath).front().queryValue("key"), "K-launch");
    MapServices::setApiKey("");
}

// Sending before anything is listed only offers to give up; confirming closes the picker with
// nothing sent to the chat or told to the host.
TEST_F(LocationPickerTest, SendingBeforeThePlacesAreListedOffersToGiveUp) {
    open();
    ASSERT_TRUE(driver.tap("sendBtn"));
    auto alert = driver.lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, QString::fromUtf8("定位中..."));
    EXPECT_EQ(alert->message, QString::fromUtf8("正在定位中，是否要放弃并返回？"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("确定")));
    driver.advance(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(host->sent.empty());
    EXPECT_TRUE(host->told.empty());
}

// The chosen place is told to the host in GCJ-02 and sent as type 16 with BD-09 coordinates, six
// decimals each, both in the info and in the marker link that opens the text.
TEST_F(LocationPickerTest, TheChosenPlaceGoesToTheChatWithTheMapsSnapshot) {
    open();
    locateAndList();
    ASSERT_TRUE(driver.tap(row(1)));
    const MapPOI place = picker->dataSource()[1];
    ASSERT_FALSE(place.address.empty());
    ASSERT_TRUE(driver.tap("sendBtn"));
    ASSERT_TRUE(waitUntil([&] { return !host->sent.empty(); }));
    driver.advance(1);

    const std::string address = "北京市东城区" + place.address;
    ASSERT_EQ(host->told.size(), 1u);
    EXPECT_EQ(host->told[0].coordinate, place.location);
    EXPECT_EQ(host->told[0].adress, address);
    ASSERT_EQ(host->sent.size(), 1u);
    EXPECT_EQ(host->sent[0].type, 16);
    const LocationCoordinate2D bd = CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(place.location);
    base::Value info = base::Value::parse(host->sent[0].info);
    // Keys are taken in iteration order and compared with a fixed sequence, so their order is
    // checked as well as their presence.
    std::vector<std::string> keys;
    for (auto it = info.begin(); it != info.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "adress", "latitude", "longitude"}));
    EXPECT_EQ(info["name"], place.name);
    EXPECT_EQ(info["adress"], address);
    EXPECT_EQ(info["latitude"], pickerSixDecimals(bd.latitude));
    EXPECT_EQ(info["longitude"], pickerSixDecimals(bd.longitude));
    EXPECT_EQ(host->sent[0].text.rfind("我在这里，点击查看：[obj type=\"url\" value=\"https://maps.example/marker?location=" +
                                           pickerSixDecimals(bd.latitude) + "," + pickerSixDecimals(bd.longitude) + "&title=",
                                       0),
              0u);
    // The address follows the link object in parentheses, after the closing bracket.
    EXPECT_NE(host->sent[0].text.find("] (" + address + ")"), std::string::npos);
    // The snapshot waits for the chat under its key: the map as it was.
    const base::Value stored =
        ZarvoUserCacheManager::shareInstance().appObjectForKey(UserLocationViewController::kScreenshotKey);
    ASSERT_TRUE(stored.is_binary());
    const auto& bytes = stored.get_binary();
    const QImage snapshot = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
    ASSERT_FALSE(snapshot.isNull());
    // The stored PNG is 375 points wide and three quarters of that tall, about 281.25, once
    // divided by its pixel ratio.
    EXPECT_EQ(snapshot.width() / snapshot.devicePixelRatio(), 375);
    EXPECT_NEAR(snapshot.height() / snapshot.devicePixelRatio(), 375 * 3 / 4.0, 1);
    EXPECT_FALSE(host->presentedViewController());
}

// Row 0, chosen by default, has an empty address, so the sent address falls back to the place's
// name.
TEST_F(LocationPickerTest, APlaceWithoutAnAddressIsSentUnderItsName) {
    open();
    locateAndList();
    ASSERT_TRUE(driver.tap("sendBtn"));
    ASSERT_TRUE(waitUntil([&] { return !host->sent.empty(); }));
    base::Value info = base::Value::parse(host->sent[0].info);
    EXPECT_EQ(info["adress"], info["name"]);
    EXPECT_EQ(info["adress"].get<std::string>().rfind("北京市东城区", 0), 0u);
    driver.advance(1);
}

// The viewer takes a BD-09 coordinate, shows it as one pin with no send button, no list and no
// user location, and pins it back in GCJ-02.
TEST_F(LocationPickerTest, TheViewerShowsOnePlaceWithItsNameAndAddress) {
    const LocationCoordinate2D gcj{39.9095, 116.4086};
    const LocationCoordinate2D bd = CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(gcj);
    auto* viewer = new UserLocationViewController(bd);
    viewer->setDispalyName("北京饭店");
    viewer->setDispalyAdr("北京市东城区东长安街33号");
    open(viewer);
    driver.advance(1);
    EXPECT_TRUE(viewer->isNotSend());
    EXPECT_FALSE(viewer->sendButton());
    EXPECT_FALSE(viewer->mainTableView());
    EXPECT_FALSE(viewer->mapView()->showsUserLocation());
    ASSERT_EQ(viewer->mapView()->annotations().size(), 1u);
    const LocationCoordinate2D pinned = viewer->mapView()->annotations().front()->coordinate();
    // Back from BD-09 within the pair's few centimetres.
    EXPECT_LT(CoordinateRegion::distance(pinned, gcj), 0.2);
    EXPECT_LT(CoordinateRegion::distance(viewer->mapView()->centerCoordinate(), gcj), 0.2);
    EXPECT_EQ(viewer->mapView()->calloutView()->title(), QString::fromUtf8("北京饭店"));
    EXPECT_EQ(viewer->mapView()->calloutView()->subtitle(), QString::fromUtf8("北京市东城区东长安街33号"));
    const CoordinateRegion region = viewer->mapView()->region();
    // The narrower side of the region spans about 0.01 degrees, within 0.0005.
    EXPECT_NEAR(std::min(region.latitudeDelta, region.longitudeDelta), 0.01, 0.0005);
    qttest::ScreenDriver::savePng(window, "location_viewer");
    ASSERT_TRUE(driver.tap("cancelBtn"));
    driver.advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

// With no name set, the address becomes the callout's title and the subtitle stays empty.
TEST_F(LocationPickerTest, WithoutANameTheViewerTitlesTheAddress) {
    auto* viewer = new UserLocationViewController(LocationCoordinate2D{39.92, 116.41});
    viewer->setDispalyAdr("北京市东城区东长安街33号");
    open(viewer);
    driver.advance(1);
    EXPECT_EQ(viewer->mapView()->calloutView()->title(), QString::fromUtf8("北京市东城区东长安街33号"));
    EXPECT_TRUE(viewer->mapView()->calloutView()->subtitle().isEmpty());
}

}  // namespace
