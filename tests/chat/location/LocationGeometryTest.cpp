// The datums and numbers of the location screens: GCJ-02 and BD-09 with the
// checked example, the projection of the map, the position JSON of the share
// stanzas and the type-16 link with an address that mark-up would choke on.
#include "chat/location/geo/CoordinateConverter.h"
#include "chat/location/geo/CoordinateRegion.h"
#include "chat/location/geo/SharePosition.h"
#include "chat/location/geo/WebMercator.h"

#include "general/markup/MarkupParser.h"
#include "im/payloads/LocationPayload.h"
#include "im/payloads/PayloadJson.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <cmath>
#include <cstdio>

namespace {

std::string sixDecimals(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

TEST(CoordinateConversion, TheCheckedExampleAndItsWayBack) {
    const LocationCoordinate2D gcj{39.915, 116.404};
    const LocationCoordinate2D bd = CoordinateConverter::getBaiduFromGaodeForLocationCoordinate(gcj);
    EXPECT_EQ(sixDecimals(bd.latitude), "39.921337");
    EXPECT_EQ(sixDecimals(bd.longitude), "116.410369");
    const LocationCoordinate2D back = CoordinateConverter::getGaodeFromBaiduForLocationCoordinate(bd);
    EXPECT_LT(CoordinateRegion::distance(gcj, back), 0.1);
    // Not an exact inverse, as the pair is known to be.
    EXPECT_NE(back, gcj);
}

TEST(MapProjection, CoordinatesSurviveTheMapPlane) {
    for (const LocationCoordinate2D c : {LocationCoordinate2D{39.915, 116.404}, LocationCoordinate2D{-33.86, 151.21},
                                         LocationCoordinate2D{0, 0}}) {
        const LocationCoordinate2D back = WebMercator::coordinateForMapPoint(WebMercator::mapPointForCoordinate(c));
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
    }
    // The start region of the map screens lies over the capital.
    const MapPoint middle{220880104 + 27249 / 2.0, 101476980 + 46665 / 2.0};
    const LocationCoordinate2D c = WebMercator::coordinateForMapPoint(middle);
    EXPECT_NEAR(c.latitude, 40.0, 0.2);
    EXPECT_NEAR(c.longitude, 116.4, 0.2);
    // 500 m across at the capital's latitude.
    const CoordinateRegion r = CoordinateRegion::withDistance({39.915, 116.404}, 500, 500);
    EXPECT_NEAR(CoordinateRegion::distance({39.915 - r.latitudeDelta / 2, 116.404}, {39.915 + r.latitudeDelta / 2, 116.404}),
                500, 1);
    EXPECT_NEAR(CoordinateRegion::distance({39.915, 116.404 - r.longitudeDelta / 2}, {39.915, 116.404 + r.longitudeDelta / 2}),
                500, 1);
}

TEST(SharePositionJson, NumbersTravelAsTextsAndComeBack) {
    const SharePosition sent{39.921337, 116.41036949371029, 0};
    const base::Value json = PayloadJson::parseObject(sent.toJson());
    EXPECT_EQ(json["latitude"], "39.921337");
    EXPECT_EQ(json["longitude"], "116.41036949371029");
    EXPECT_EQ(json["direction"], "0");
    const SharePosition back = SharePosition::fromJson(sent.toJson());
    EXPECT_EQ(back.latitude, sent.latitude);
    EXPECT_EQ(back.longitude, sent.longitude);
    // What cannot be read counts as 0, with no error.
    const SharePosition broken = SharePosition::fromJson(R"({"latitude":"north","direction":12.5})");
    EXPECT_EQ(broken.latitude, 0);
    EXPECT_EQ(broken.longitude, 0);
    EXPECT_EQ(broken.direction, 12.5);
    EXPECT_EQ(SharePosition::fromJson("not json").latitude, 0);
}

TEST(LocationMessageLink, AnAddressWithBlanksQuotesAndBracketsStaysInsideTheLink) {
    LocationPayload payload;
    payload.name = "Café \"Bar\"";
    payload.address = "1 \"Main\" St] (East)";
    payload.latitude = 39.921337;
    payload.longitude = 116.410369;
    const std::string link = payload.markerLink("https://maps.example/marker");
    EXPECT_EQ(link.find(' '), std::string::npos);
    EXPECT_EQ(link.find('"'), std::string::npos);
    EXPECT_EQ(link.find(']'), std::string::npos);
    EXPECT_EQ(link.rfind("https://maps.example/marker?location=39.921337,116.410369&title=", 0), 0u);
    // The body's one link object is the marker link, whole.
    MessageFacts facts;
    facts.message = payload.text("https://maps.example/marker");
    facts.messageDirection = 1;
    std::vector<LinkResult> links;
    QString shown;
    MarkupParser parser;
    parser.attrStringFromMarkupAddtion(facts, [&](const AttributedString& text, const std::vector<LinkResult>& found) {
        links = found;
        shown = text.string();
    });
    ASSERT_EQ(links.size(), 1u);
    ASSERT_TRUE(links.front().url);
    EXPECT_EQ(links.front().url->toEncoded(), QUrl(QString::fromStdString(link)).toEncoded());
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("(1 \"Main\" St] (East))")));
}

}  // namespace
