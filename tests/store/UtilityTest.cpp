/*
 * Tests the Utility helpers. One inflates zlib data into an exact expected length, and another
 * scrambles text into hex with a checksum and reverses it. Others fit a size into bounds, check
 * telephone numbers and digit-only text, and name weekdays. Further helpers describe a timestamp
 * relative to a fixed clock in the China time zone, build a GPS dictionary from a location and run
 * work on another thread. The local helper deflated supplies zlib input for the inflate tests.
 */
#include "store/Utility.h"

#include "base/VirtualClock.h"
#include "store/LocalCalendar.h"
#include "store/ScopedTimeZone.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <thread>

namespace {

std::string deflated(const std::string& data)
{
    // compressBound gives the worst-case output size, and compress2 writes the real size back into
    // size, so the resize trims the unused tail.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

TEST(UtilityInflate, FillsExactlyTheExpectedLength)
{
    const std::string text = "contacts: alice, bob, carol; contacts: alice, bob, carol";
    const std::string packed = deflated(text);
    struct Case {
        const char* name;
        std::string input;
        size_t length;
        std::optional<std::string> expected;
    };
    // Asking for a few bytes more than the data fills the extra bytes with zeros. One byte less, a
    // truncated stream or non-zlib input gives no value, and an empty input gives an empty string
    // whatever length is asked for.
    const Case cases[] = {
        {"exact", packed, text.size(), text},
        {"longer: zero tail", packed, text.size() + 4, text + std::string(4, '\0')},
        {"shorter", packed, text.size() - 1, std::nullopt},
        {"truncated stream", packed.substr(0, packed.size() - 3), text.size(), std::nullopt},
        {"not zlib", "plain text, not deflated", 64, std::nullopt},
        {"empty input", "", 10, std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utility::uncompress(c.input, c.length), c.expected);
    }
}

TEST(UtilityInflate, LengthPrefixedBody)
{
    // A cached list: its length as four big-endian bytes, then the zlib body.
    std::string list;
    for (int i = 0; i < 200; ++i) {
        list += "user" + std::to_string(i) + "@zarvo.test\n";
    }
    std::string body;
    // The shifts 24, 16, 8 and 0 write the length big-endian. A length of 300 (0x12C), for
    // example, becomes the bytes 00 00 01 2C.
    for (int shift : {24, 16, 8, 0}) {
        body += static_cast<char>((list.size() >> shift) & 0xFF);
    }
    body += deflated(list);

    size_t length = 0;
    for (int i = 0; i < 4; ++i) {
        // Each step shifts the value so far left by one byte and adds the next one. For 00 00 01
        // 2C this gives 0, 0, 1 and then 300.
        length = (length << 8) | static_cast<unsigned char>(body[i]);
    }
    EXPECT_EQ(Utility::uncompress(body.substr(4), length), list);
}

TEST(UtilityScrambler, KnownBytes)
{
    // Empty text yields only the 16-digit header: 8 digits of checksum and 8 reserved digits.
    EXPECT_EQ(Utility::encrypt("", "key"), "0000000000000000");
    // The checksum's bytes in their stored order: bits 0-7, 24-31, 8-15, 16-23.
    EXPECT_EQ(Utility::encrypt("A", "k"), "9f31e4610000000088");
    EXPECT_EQ(Utility::encrypt("hello", "key"), "0372ff23000000009f9ea99b98");
    EXPECT_EQ(Utility::encrypt("你好", "k"), "ed4ae1b700000000234c6724644c");
    EXPECT_EQ(Utility::decrypt("9f31e4610000000088", "k"), "A");
    EXPECT_EQ(Utility::decrypt("9F31E4610000000088", "k"), "A");
    // The reserved bytes are not read; a last odd digit is ignored.
    EXPECT_EQ(Utility::decrypt("9f31e461ffffffff88", "k"), "A");
    EXPECT_EQ(Utility::decrypt("9f31e46100000000887", "k"), "A");
}

TEST(UtilityScrambler, RoundTripsAnyTextWithAnyKey)
{
    const std::string texts[] = {"", "a", "hello world", "消息 🙂 mixed", std::string(300, 'z')};
    const std::string keys[] = {"k", "key", "a much longer key than most texts", "钥匙"};
    for (const auto& text : texts) {
        for (const auto& key : keys) {
            SCOPED_TRACE(text + " / " + key);
            std::string scrambled = Utility::encrypt(text, key);
            // The output is always the 16-digit header plus two hex digits for every byte of text.
            EXPECT_EQ(scrambled.size(), 16 + 2 * text.size());
            EXPECT_EQ(Utility::decrypt(scrambled, key), text);
        }
    }
}

TEST(UtilityScrambler, DamagedTextIsRefused)
{
    std::string scrambled = Utility::encrypt("hello", "key");
    for (size_t i = 16; i < scrambled.size(); ++i) {
        std::string damaged = scrambled;
        // Flipping any single body digit after the header must make the checksum fail.
        damaged[i] = damaged[i] == '0' ? '1' : '0';
        EXPECT_EQ(Utility::decrypt(damaged, "key"), std::nullopt) << "digit " << i;
    }
    // Text shorter than the header, or with non-hex digits in it, is refused.
    EXPECT_EQ(Utility::decrypt("0000", "key"), std::nullopt);
    EXPECT_EQ(Utility::decrypt("zz00000000000000", "key"), std::nullopt);
    // A wrong key passes the checksum but does not give the text back.
    EXPECT_NE(Utility::decrypt(scrambled, "kex"), "hello");
    // Restored bytes that are not UTF-8.
    EXPECT_EQ(Utility::decrypt(Utility::encrypt("\xff\xfe", "k"), "k"), std::nullopt);
}

// The longer side is scaled to its bound and the other side by the same ratio, rounded up. For
// example, 300x100 into 100x20 scales by 1/3, giving 100 and 33.3, and 33.3 becomes 34.
TEST(UtilityFitSize, FitsTheLongerSide)
{
    using Size = Utility::Size;
    struct Case {
        Size size;
        Size bounds;
        Size expected;
    };
    const Case cases[] = {
        {{400, 100}, {200, 200}, {200, 50}},
        {{100, 400}, {200, 200}, {50, 200}},
        {{150, 150}, {200, 200}, {150, 150}},
        {{300, 300}, {200, 200}, {200, 200}},
        {{300, 100}, {100, 20}, {100, 34}},   // the short side may exceed its bound
        {{1000, 333}, {100, 100}, {100, 34}},  // 33.3 rounds up
    };
    for (const auto& c : cases) {
        Size fitted = Utility::fitSize(c.size, c.bounds);
        EXPECT_EQ(fitted, c.expected) << c.size.width << "x" << c.size.height << " -> " << fitted.width
                                      << "x" << fitted.height;
    }
}

TEST(UtilityText, TelephoneNumbers)
{
    // Only strings of exactly eleven characters are accepted. Of the prefixes shown, 138, 147,
    // 150, 180 and 185 pass, while 154, 181 and 146 fail, and a leading space also fails.
    const std::pair<const char*, bool> cases[] = {
        {"13812345678", true},  {"14712345678", true},  {"15012345678", true},
        {"15412345678", false}, {"18012345678", true},  {"18512345678", true},
        {"18112345678", false}, {"14612345678", false}, {"138123456789", false},
        {"1381234567", false},  {"", false},            {"1381234567a", false},
        {"18,12345678", true},  {" 13812345678", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Utility::isTelphoneNo(text), expected) << text;
    }
}

TEST(UtilityText, PureDigits)
{
    // Empty text counts as digits only, and so do full-width and Arabic-Indic digits. A stray byte
    // that is not valid UTF-8 does not.
    const std::pair<const char*, bool> cases[] = {
        {"0123456789", true}, {"", true},      {"12a34", false},   {"a123", false},
        {"１２３", true},     {"٣٤٥", true},   {"12 3", false},    {"1.5", false},
        {"\xff", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Utility::isPureNumandCharacters(text), expected) << text;
    }
}

TEST(UtilityText, WeekdayNames)
{
    EXPECT_EQ(Utility::getFullWeekend(1), "星期日");
    EXPECT_EQ(Utility::getFullWeekend(2), "星期一");
    EXPECT_EQ(Utility::getFullWeekend(7), "星期六");
    // Weekday numbers run from 1 to 7, and 0 or 8 give no name.
    EXPECT_EQ(Utility::getFullWeekend(0), std::nullopt);
    EXPECT_EQ(Utility::getFullWeekend(8), std::nullopt);
}

class UtilityRelativeTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared clock is saved here and restored in TearDown, so later tests see the real
        // clock again.
        previous_ = base::Clock::shared();
        base::Clock::setShared(std::make_shared<base::VirtualClock>(
            LocalCalendar::makeTime(2024, 5, 15, 20, 0, 0)));
    }
    void TearDown() override { base::Clock::setShared(previous_); }

    // Members are built before SetUp runs, so makeTime already works in the China zone and the
    // fixed now is 2024-05-15 20:00 local time.
    ScopedTimeZone zone_{ScopedTimeZone::kChina};
    base::ClockPtr previous_;
};

TEST_F(UtilityRelativeTime, TextsByDistance)
{
    // Under 60 seconds, and any future time, gives the just-now text. Minutes and hours are cut
    // down to whole numbers, so 2m30s gives 2 and 5h59m59s gives 5. Older times on the same,
    // previous or second previous day give a day word with HH:mm, and anything earlier gives
    // yyyy-MM-dd. Impossible days, text without a time and unreadable text give no value.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"2024-05-15 19:59:30", "刚刚"},
        {"2024-05-15 21:00:00", "刚刚"},  // in the future
        {"2024-05-15 19:57:30", "2分钟前"},
        {"2024-05-15 18:00:00", "2小时前"},
        {"2024-05-15 14:00:01", "5小时前"},
        {"2024-05-15 08:05:00", "今天 08:05"},
        {"2024-05-14 23:10:00", "昨天 23:10"},
        {"2024-05-13 07:00:00", "前天 07:00"},
        {"2024-05-02 07:00:00", "2024-05-02"},
        {"2024-04-30 07:00:00", "2024-04-30"},
        {"2023-12-31 07:00:00", "2023-12-31"},
        {"2024-02-30 07:00:00", std::nullopt},
        {"2024-05-15", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Utility::date2Interval(text), expected) << text;
    }
}

TEST(UtilityLocation, GpsDictionary)
{
    Utility::Location location;
    location.latitude = -33.8568;
    location.longitude = -151.2153;
    location.altitude = -12.5;
    location.speed = 10;
    location.course = 270;
    location.timestamp = 1715790600.25;  // 2024-05-15 16:30:00.25 UTC
    // Negative latitude and longitude become the references S and W with absolute values. Negative
    // altitude gives reference "1", and speed 10 is multiplied by 3.6 to give 36 with reference
    // "K".
    base::Value gps = Utility::getGPSDictionaryForLocation(location);
    EXPECT_EQ(gps["GPSVersion"], "2.2.0.0");
    // The time stamp is in UTC with microsecond digits, so .25 seconds prints as 250000.
    EXPECT_EQ(gps["TimeStamp"], "16:30:00.250000");
    EXPECT_EQ(gps["DateStamp"], "2024:05:15");
    EXPECT_EQ(gps["LatitudeRef"], "S");
    EXPECT_FLOAT_EQ(gps["Latitude"].get<float>(), 33.8568f);
    EXPECT_EQ(gps["LongitudeRef"], "W");
    EXPECT_FLOAT_EQ(gps["Longitude"].get<float>(), 151.2153f);
    EXPECT_EQ(gps["AltitudeRef"], "1");
    EXPECT_FLOAT_EQ(gps["Altitude"].get<float>(), 12.5f);
    EXPECT_EQ(gps["SpeedRef"], "K");
    EXPECT_FLOAT_EQ(gps["Speed"].get<float>(), 36.0f);
    EXPECT_EQ(gps["TrackRef"], "T");
    EXPECT_FLOAT_EQ(gps["Track"].get<float>(), 270.0f);

    // A default Location leaves out the altitude, speed and track keys entirely, and zero
    // longitude counts as E.
    Utility::Location unknown;  // no altitude, speed or course
    unknown.latitude = 10;
    base::Value partial = Utility::getGPSDictionaryForLocation(unknown);
    EXPECT_EQ(partial["LatitudeRef"], "N");
    EXPECT_EQ(partial["LongitudeRef"], "E");
    for (const char* key : {"Altitude", "AltitudeRef", "Speed", "SpeedRef", "Track", "TrackRef"}) {
        EXPECT_FALSE(partial.contains(key)) << key;
    }
}

TEST(UtilityBackground, RunsOffTheCallingThread)
{
    std::promise<std::thread::id> ran;
    Utility::performInBackground([&ran] { ran.set_value(std::this_thread::get_id()); });
    auto result = ran.get_future();
    // The 30-second wait keeps a block that never runs from hanging the test. The thread id set
    // inside the block must differ from the caller's.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(result.get(), std::this_thread::get_id());
}

}  // namespace
