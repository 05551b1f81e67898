// The slippy map: regions and their change reports, panning, pins and
// callouts, its own grid and the stand-in's tiles, the user's position from
// an NMEA replay and what it says when there is none, and the geocoder.
#include "chat/location/LocationTestSupport.h"

#include "chat/location/geo/WebMercator.h"
#include "chat/location/map/MapAnnotationView.h"
#include "chat/location/map/MapCalloutView.h"
#include "chat/location/map/MapView.h"
#include "chat/location/map/MapViewDelegate.h"
#include "chat/location/map/PointAnnotation.h"
#include "chat/location/platform/LocationSettings.h"
#include "chat/location/search/GeoSearch.h"
#include "chat/location/search/GeoSearchDelegate.h"

#include "service/TileGridRenderer.h"

#include "toolkit/core/Frame.h"

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

using locationtest::waitUntil;

// Counts the region change reports and keeps every location fix and every failure the map reports,
// so a test can check them afterwards.
class RecordingMapDelegate : public MapViewDelegate {
public:
    void mapViewDidUpdateUserLocation(MapView&, const UserLocation& location) override { fixes.push_back(location); }
    void mapViewDidFailToLocateUser(MapView&, const QString& error) override { failures.push_back(error); }
    void mapViewRegionWillChange(MapView&, bool) override { ++willChange; }
    void mapViewRegionDidChange(MapView&, bool) override { ++didChange; }
    std::vector<UserLocation> fixes;
    QStringList failures;
    int willChange = 0;
    int didChange = 0;
};

class RecordingSearch : public GeoSearchDelegate {
public:
    void onReGeocodeSearchDone(GeoSearch&, const ReGeocodeSearchRequest&, const ReGeocodeSearchResponse& r) override {
        answers.push_back(r);
    }
    void searchRequestDidFailWithError(GeoSearch&, const ReGeocodeSearchRequest&, const std::string& e) override {
        errors.push_back(e);
    }
    std::vector<ReGeocodeSearchResponse> answers;
    std::vector<std::string> errors;
};

class MapViewTest : public locationtest::LocationScreenTest {
protected:
    // Sets the tile template before the map is made; the default empty template leaves the map
    // with no tile server. The map gets a 375 by 500 frame around (39.915, 116.404) with 0.01°
    // spans.
    MapView* showMap(const std::string& tiles = {}) {
        LocationSettings::setString(LocationSettings::kTileUrlTemplateKey, tiles);
        auto* map = new MapView(makeWindow());
        map->setDelegate(&delegate);
        toolkit::setFrame(map, QRectF(0, 0, 375, 500));
        map->show();
        map->setRegion(CoordinateRegion{{39.915, 116.404}, 0.01, 0.01}, false);
        // One short advance lets the first region settle before the record is cleared.
        driver.advance(0.01);
        // Replaces the record in place, so the map still reports to this member but nothing from
        // the setup is counted.
        delegate = RecordingMapDelegate();
        return map;
    }
    // A pixel of the map as drawn now.
    static QColor pixel(MapView* map, const QPointF& at) {
        // The snapshot may have a device pixel ratio above 1, so the point is scaled: at ratio 2,
        // the point (200, 300) reads pixel (400, 600).
        const QImage image = map->takeSnapshot();
        const double scale = image.devicePixelRatio();
        return image.pixelColor(static_cast<int>(at.x() * scale), static_cast<int>(at.y() * scale));
    }
    RecordingMapDelegate delegate;
};

// An unanimated centre change followed by an animated region change reports one will-change at
// once, and one did-change only after the animation has run.
TEST_F(MapViewTest, RegionsSetInCodeShowAtLeastThemAndAreOneChange) {
    MapView* map = showMap();
    map->setCenterCoordinate({39.92, 116.41}, false);
    map->setRegion(CoordinateRegion{{39.92, 116.41}, 0.02, 0.02}, true);
    EXPECT_EQ(delegate.willChange, 1);
    EXPECT_EQ(delegate.didChange, 0);
    // Half a second of driver time finishes the animation.
    driver.advance(0.5);
    EXPECT_EQ(delegate.willChange, 1);
    EXPECT_EQ(delegate.didChange, 1);
    const CoordinateRegion shown = map->region();
    EXPECT_NEAR(shown.center.latitude, 39.92, 1e-6);
    EXPECT_NEAR(shown.center.longitude, 116.41, 1e-6);
    EXPECT_GE(shown.latitudeDelta, 0.02 - 1e-9);
    EXPECT_GE(shown.longitudeDelta, 0.02 - 1e-9);
    // Fitted to the view: one of the two spans is the one asked for.
    EXPECT_LT(std::min(shown.latitudeDelta, shown.longitudeDelta), 0.0201);
}

TEST_F(MapViewTest, DraggingPansUnderThePointerAsOneChange) {
    MapView* map = showMap();
    // Records the coordinate under the press point; after the drag, it must sit under the release
    // point.
    const LocationCoordinate2D grabbed = map->convertPoint({100, 100});
    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(100, 100));
    for (int step = 1; step <= 5; ++step) {
        // Moves are sent directly with the left button held; five steps of (10, 12) take the
        // pointer from (100, 100) to (150, 160), where the release happens.
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + step * 10, 100 + step * 12), map->mapToGlobal(QPointF(0, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(map, &move);
    }
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(150, 160));
    driver.settle();
    // The whole drag is reported as a single change, however many moves it took.
    EXPECT_EQ(delegate.willChange, 1);
    EXPECT_EQ(delegate.didChange, 1);
    const QPointF now = map->convertCoordinate(grabbed);
    EXPECT_NEAR(now.x(), 150, 0.5);
    EXPECT_NEAR(now.y(), 160, 0.5);
}

TEST_F(MapViewTest, PinsStandOnTheirPointsAndShowTheirCallout) {
    MapView* map = showMap();
    auto place = std::make_shared<PointAnnotation>(LocationCoordinate2D{39.916, 116.405}, "北京饭店", "东长安街33号");
    map->addAnnotation(place);
    driver.advance(0.5);
    MapAnnotationView* pin = map->viewForAnnotation(place);
    ASSERT_TRUE(pin);
    const QPointF at = map->convertCoordinate(place->coordinate());
    // The pin's frame is its content bounds moved to the point's view position, so the content
    // bounds decide where the pin stands relative to its point.
    EXPECT_EQ(toolkit::frame(pin), pin->contentBounds().translated(at));
    map->selectAnnotation(place, true);
    ASSERT_TRUE(map->calloutView());
    EXPECT_TRUE(map->calloutView()->isVisible());
    EXPECT_EQ(map->calloutView()->shownTitle(), QString::fromUtf8("北京饭店"));
    EXPECT_EQ(map->calloutView()->shownSubtitle(), QStringList{QString::fromUtf8("东长安街33号")});
    // Above the pin, its pointer over the point.
    const QRect callout = map->calloutView()->geometry();
    EXPECT_NEAR(callout.center().x(), at.x(), 1);
    // The callout's bottom may reach at most one point past the bottom of the pin's frame, and
    // must stay above the point itself.
    EXPECT_LE(callout.bottom(), toolkit::frame(pin).top() + 1 + pin->contentBounds().height());
    EXPECT_LT(callout.bottom(), at.y());
    // The map moves; the pin moves with it.
    map->setCenterCoordinate({39.917, 116.402}, false);
    driver.settle();
    EXPECT_EQ(toolkit::frame(pin), pin->contentBounds().translated(map->convertCoordinate(place->coordinate())));
    // A removed pin's view waits for the next one of its kind.
    map->removeAnnotation(place);
    EXPECT_FALSE(map->viewForAnnotation(place));
    EXPECT_FALSE(pin->isVisible());
    EXPECT_FALSE(map->calloutView()->isVisible());
    // The view comes back from the reuse queue under "mapDefaultPin"; the test expects the very
    // same object.
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("mapDefaultPin"), pin);
}

TEST_F(MapViewTest, WithoutATileServerTheMapDrawsItsGridAndWithOneItsTiles) {
    MapView* grid = showMap();
    EXPECT_TRUE(grid->drawsGrid());
    EXPECT_EQ(pixel(grid, {200, 300}), QColor(0xF2, 0xEF, 0xE9));
    EXPECT_EQ(service_.requestCount("/map/tiles/"), 0u);
    delete grid;

    MapView* tiled = showMap(map_.tileUrlTemplate());
    EXPECT_FALSE(tiled->drawsGrid());
    tiled->update();
    // Polls until some request has arrived and the same point shows 0xF4F1EA, the colour the next
    // test reads at (100, 100) inside a tile.
    ASSERT_TRUE(waitUntil([&] {
        tiled->takeSnapshot();
        return !service_.requests().empty() && pixel(tiled, {200, 300}) == QColor(0xF4, 0xF1, 0xEA);
    }));
    bool askedForTiles = false;
    // Using rfind at position 0 makes this a prefix test: only paths starting with "/map/tiles/"
    // count.
    for (const auto& request : service_.requests()) askedForTiles = askedForTiles || request.path.rfind("/map/tiles/", 0) == 0;
    EXPECT_TRUE(askedForTiles);
}

TEST_F(MapViewTest, TheStandInsTilesArePicturesOfTheirPlace) {
    // Zoom 14, column 13485, row 6208; the column's west edge is 13485 / 2^14 × 360 − 180 ≈
    // 116.30°, as the last check expects.
    const std::string png = TileGridRenderer::tile(14, 13485, 6208);
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(image.pixelColor(0, 100), QColor(0xC2, 0xB8, 0xA3));   // the tile's edge
    EXPECT_EQ(image.pixelColor(100, 100), QColor(0xF4, 0xF1, 0xEA));  // its ground
    // At zoom 3 there are 2^3 = 8 columns, numbered 0 to 7, so column 8 is outside the grid and
    // the renderer returns no data.
    EXPECT_TRUE(TileGridRenderer::tile(3, 8, 0).empty());
    EXPECT_NEAR(TileGridRenderer::tileLongitude(14, 13485), 116.30, 0.01);
}

TEST_F(MapViewTest, TheUserMovesWithTheNmeaReplayAndStopsWhenNotShown) {
    MapView* map = showMap();
    map->setShowsUserLocation(true);
    // Six one-second steps of driver time; the replay must report at least four fixes in that
    // time.
    for (int second = 0; second < 6; ++second) driver.advance(1);
    ASSERT_GE(delegate.fixes.size(), 4u);
    const UserLocation& first = delegate.fixes.front();
    const UserLocation& last = delegate.fixes.back();
    EXPECT_NEAR(first.coordinate.latitude, 39.915, 1e-5);
    EXPECT_NEAR(first.coordinate.longitude, 116.404, 1e-5);
    // The log walks east-north-east at 6 m/s, turning right.
    EXPECT_GT(last.coordinate.longitude, first.coordinate.longitude);
    // The walk must cover more than 15 metres between the first and the last fix.
    EXPECT_GT(CoordinateRegion::distance(first.coordinate, last.coordinate), 15);
    EXPECT_TRUE(first.hasHeading());
    // The first fix already carries the log's heading of 70°, and later headings are larger.
    EXPECT_NEAR(first.heading, 70, 0.01);
    EXPECT_GT(last.heading, first.heading);
    EXPECT_EQ(map->userLocation().coordinate, last.coordinate);

    // Turning the user location off stops further fixes but keeps the last position, so the map
    // does not switch to the unknown state.
    map->setShowsUserLocation(false);
    const size_t seen = delegate.fixes.size();
    for (int second = 0; second < 4; ++second) driver.advance(1);
    EXPECT_EQ(delegate.fixes.size(), seen);
    EXPECT_FALSE(map->isLocationUnknown());
}

TEST_F(MapViewTest, WithNoPositionTheMapSaysSo) {
    // A log path that does not exist must give exactly one failure that names the path, and no
    // fixes.
    LocationSettings::setString(LocationSettings::kNmeaLogKey, "/nonexistent/walk.nmea");
    MapView* map = showMap();
    map->setShowsUserLocation(true);
    driver.advance(0.1);
    ASSERT_EQ(delegate.failures.size(), 1u);
    EXPECT_TRUE(delegate.failures.front().contains("/nonexistent/walk.nmea"));
    EXPECT_TRUE(map->isLocationUnknown());
    EXPECT_TRUE(delegate.fixes.empty());
    // The map alone: the test window is taller than the map.
    qttest::ScreenDriver::savePng(map, "location_map_position_unknown");
}

TEST_F(MapViewTest, TheGeocoderListsThePlacesAroundAPointNearestFirst) {
    // The endpoints accept only this key, and the search is made with the same key.
    map_.setApiKey("K-map");
    RecordingSearch recorder;
    GeoSearch search("K-map");
    search.setDelegate(&recorder);
    ReGeocodeSearchRequest request;
    request.location = {39.915, 116.404};
    // A radius of 2500 m: every point of interest must lie within it, sorted from the nearest
    // outwards.
    request.radius = 2500;
    search.reGeocodeSearch(request);
    ASSERT_TRUE(waitUntil([&] { return !recorder.answers.empty() || !recorder.errors.empty(); }));
    ASSERT_EQ(recorder.answers.size(), 1u) << (recorder.errors.empty() ? "" : recorder.errors.front());
    const ReGeocodeSearchResponse& answer = recorder.answers.front();
    EXPECT_EQ(answer.province, "北京市");
    EXPECT_EQ(answer.city, "");
    EXPECT_EQ(answer.district, "东城区");
    EXPECT_EQ(answer.formattedAddress.rfind("北京市东城区", 0), 0u);
    ASSERT_GE(answer.pois.size(), 5u);
    // Starts at 0, so the first distance only has to be non-negative; each later one may not be
    // smaller than the one before it.
    double previous = 0;
    for (const MapPOI& poi : answer.pois) {
        const double d = CoordinateRegion::distance(request.location, poi.location);
        EXPECT_LE(d, 2500);
        EXPECT_GE(d, previous);
        previous = d;
    }
    const auto sent = service_.requests(MapEndpoints::kRegeoPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().queryValue("key"), "K-map");
    // The query puts longitude first with six decimals: (39.915, 116.404) becomes
    // "116.404000,39.915000".
    EXPECT_EQ(sent.front().queryValue("location"), "116.404000,39.915000");
    EXPECT_EQ(sent.front().queryValue("radius"), "2500");

    // A wrong key is the service's refusal; no service at all is an error too.
    GeoSearch refused("K-other");
    refused.setDelegate(&recorder);
    // Errors keep counting in the same recorder: the refusal is expected as the first error, and
    // the missing service as the second.
    refused.reGeocodeSearch(request);
    ASSERT_TRUE(waitUntil([&] { return recorder.errors.size() == 1; }));
    EXPECT_NE(recorder.errors.back().find("INVALID_USER_KEY"), std::string::npos);
    // With the geocoder address cleared, the same search and its valid key fails with a fixed
    // message.
    LocationSettings::setString(LocationSettings::kGeocoderAddressKey, "");
    search.reGeocodeSearch(request);
    ASSERT_TRUE(waitUntil([&] { return recorder.errors.size() == 2; }));
    EXPECT_EQ(recorder.errors.back(), "no geocoding service is set");
}

}  // namespace
