// The delivery time of a stanza: the XEP-0203, XEP-0091 and service forms.
#include "base/XmlDelayTime.h"
#include "base/XmlElement.h"

#include <gtest/gtest.h>

namespace {

using base::XmlDelayTime;

const double k20150301 = 1425197350;  // 2015-03-01 08:09:10 UTC

// EXPECT records a parse failure without stopping, so callers still ASSERT on the returned pointer
// before using it.
base::XmlElementPtr parse(const std::string& xml) {
    auto element = base::XmlElement::parse(xml);
    EXPECT_TRUE(element) << xml;
    return element;
}

TEST(XmlDelayTimeTest, ReadsEachFormOfTheDeliveryTime) {
    struct Case {
        const char* name;
        std::string children;
        std::optional<double> date;
        bool delayed;
    };
    // The service stime form gives a date but does not count as delayed. A delay element in the
    // right namespace with an unreadable stamp counts as delayed with no date, and a delay element
    // in another namespace counts for nothing.
    const std::vector<Case> cases = {
        {"XEP-0203 with Z", "<delay xmlns='urn:xmpp:delay' stamp='2015-03-01T08:09:10Z'/>", k20150301, true},
        {"XEP-0203 with fraction", "<delay xmlns='urn:xmpp:delay' stamp='2015-03-01T08:09:10.250Z'/>", k20150301 + 0.25, true},
        {"XEP-0203 with offset", "<delay xmlns='urn:xmpp:delay' stamp='2015-03-01T16:09:10+08:00'/>", k20150301, true},
        {"XEP-0203 zoned text", "<delay xmlns='urn:xmpp:delay' stamp='2015-03-01 09:09:10 GMT+1'/>", k20150301, true},
        {"XEP-0091", "<x xmlns='jabber:x:delay' stamp='20150301T08:09:10'/>", k20150301, true},
        {"service stime", "<stime xmlns='jabber:stime:delay' stamp='20150301T08:09:10'/>", k20150301, false},
        {"unreadable stamp", "<delay xmlns='urn:xmpp:delay' stamp='yesterday'/>", std::nullopt, true},
        {"delay in another namespace", "<delay xmlns='urn:other' stamp='2015-03-01T08:09:10Z'/>", std::nullopt, false},
        {"none", "", std::nullopt, false},
        {"XEP-0203 read before stime",
         "<stime xmlns='jabber:stime:delay' stamp='20990101T00:00:00'/><delay xmlns='urn:xmpp:delay' stamp='2015-03-01T08:09:10Z'/>",
         k20150301, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = parse("<message xmlns='jabber:client'><body>x</body>" + c.children + "</message>");
        ASSERT_TRUE(message);
        auto date = XmlDelayTime::delayedDeliveryDate(*message);
        ASSERT_EQ(date.has_value(), c.date.has_value());
        if (date) EXPECT_DOUBLE_EQ(*date, *c.date);
        EXPECT_EQ(XmlDelayTime::wasDelayed(*message), c.delayed);
        // The second argument does not change whether a date is found.
        EXPECT_EQ(XmlDelayTime::dateWithElement(*message, "ignored").has_value(), c.date.has_value());
    }
}

TEST(XmlDelayTimeTest, StampParsersRejectMalformedTexts) {
    // A UTC stamp needs the trailing Z, and month 13 is refused.
    EXPECT_FALSE(XmlDelayTime::parseUtcStamp("2015-03-01T08:09:10"));
    EXPECT_FALSE(XmlDelayTime::parseUtcStamp("2015-13-01T08:09:10Z"));
    EXPECT_FALSE(XmlDelayTime::parseLegacyStamp("2015-03-01T08:09:10"));
    // An offset without the colon does not parse as an XEP-0082 date-time.
    EXPECT_FALSE(XmlDelayTime::parseXep0082DateTime("2015-03-01T08:09:10+0800"));
    EXPECT_FALSE(XmlDelayTime::parseZonedStamp("2015-03-01 08:09:10 Mars/Base"));
    // At 00:09:10 with an offset of -0800, adding eight hours gives 08:09:10 UTC, which is the
    // reference instant.
    EXPECT_DOUBLE_EQ(*XmlDelayTime::parseZonedStamp("2015-03-01 00:09:10 -0800"), k20150301);
}

TEST(XmlDelayTimeTest, ImpossibleDaysAreRefusedNotRolledOver) {
    struct Case {
        const char* day;  // yyyy-MM-dd
        bool exists;
    };
    // 1900 is a century year that is not divisible by 400, so it has no February 29, while 2000
    // does. Day 00 is refused as well.
    const Case cases[] = {
        {"2015-02-31", false}, {"2015-02-29", false}, {"1900-02-29", false}, {"2015-04-31", false},
        {"2015-11-31", false}, {"2015-02-00", false}, {"2016-02-29", true},  {"2000-02-29", true},
        {"2015-04-30", true},  {"2015-12-31", true},  {"2015-01-31", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const std::string day = c.day;
        // The compact form takes the characters at offsets 0, 5 and 8, so "2015-02-31" becomes
        // "20150231".
        const std::string compact = day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2);
        const std::vector<std::optional<double>> read = {
            XmlDelayTime::parseZonedStamp(day + " 08:09:10 GMT"),
            XmlDelayTime::parseUtcStamp(day + "T08:09:10Z"),
            XmlDelayTime::parseXep0082DateTime(day + "T08:09:10+08:00"),
            XmlDelayTime::parseLegacyStamp(compact + "T08:09:10"),
        };
        // Each of the four parsers must agree on whether the day exists.
        for (const auto& date : read) EXPECT_EQ(date.has_value(), c.exists);
    }
    // A stamp of an impossible day gives no delivery time at all.
    auto message = parse("<message xmlns='jabber:client'><delay xmlns='urn:xmpp:delay' stamp='2015-02-31T08:09:10Z'/></message>");
    ASSERT_TRUE(message);
    EXPECT_FALSE(XmlDelayTime::delayedDeliveryDate(*message));
}

}  // namespace
