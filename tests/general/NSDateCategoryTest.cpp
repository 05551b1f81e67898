/*
 * Tests how dates are written and compared against a frozen process clock and a time zone fixed
 * per test. Each test first fixes the zone with ScopedTimeZone, then freezes now with setNow, and
 * builds its instants with at, so that both read the same local calendar. The fixture's TearDown
 * removes the virtual clock and the string table again. formattedDateDescription is expected to
 * give the today label, the yesterday label or a full year-month-day, each followed by hours and
 * minutes; the other checks cover same-day tests and a minutes-before-now window.
 */
#include "general/categories/NSDateCategory.h"

#include "base/VirtualClock.h"
#include "general/platform/LocalizedStrings.h"
#include "store/LocalCalendar.h"
#include "store/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The process clock stopped at a local time of the zone under test.
class DateTextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Dropping the shared virtual clock lets later tests see real time again instead of the
        // instant frozen here.
        base::Clock::setShared(nullptr);
        // Resets the label table, so a table set in one test (as in LabelsComeFromTheStringTable)
        // does not change the labels another test expects.
        LocalizedStrings::reset();
    }

    void setNow(int year, int month, int day, int hour, int minute)
    {
        // makeTime reads the fields in the zone in effect at the call, so the zone must be set
        // before setNow; the clock then keeps this instant even if the zone changes later.
        now_ = LocalCalendar::makeTime(year, month, day, hour, minute);
        base::Clock::setShared(std::make_shared<base::VirtualClock>(now_));
    }

    static double at(int year, int month, int day, int hour, int minute, int second = 0)
    {
        // Turns local fields into an instant in the current zone; seconds default to 0.
        return LocalCalendar::makeTime(year, month, day, hour, minute, second);
    }

    // The frozen instant, kept so tests can compute offsets from it, such as now_ - 120.
    double now_ = 0;
};

TEST_F(DateTextTest, DayLabelOrFullDateThenTime)
{
    ScopedTimeZone zone(ScopedTimeZone::kChina);
    setNow(2024, 3, 15, 14, 30);
    struct Case {
        const char* name;
        double date;
        const char* expected;
    };
    // Now is 2024-03-15 14:30. Seconds are dropped, not rounded: 23:59:59 shows as 23:59. Only
    // today and yesterday get a label; tomorrow, two days back or the same date a year back show
    // in full.
    const Case cases[] = {
        {"earlier today", at(2024, 3, 15, 9, 5), "今天 09:05"},
        {"later today", at(2024, 3, 15, 23, 59, 59), "今天 23:59"},
        {"midnight today", at(2024, 3, 15, 0, 0), "今天 00:00"},
        {"last minute of yesterday", at(2024, 3, 14, 23, 59), "昨天 23:59"},
        {"midnight yesterday", at(2024, 3, 14, 0, 0), "昨天 00:00"},
        {"two days back", at(2024, 3, 13, 10, 0), "2024-03-13 10:00"},
        {"tomorrow", at(2024, 3, 16, 8, 0), "2024-03-16 08:00"},
        {"same day last year", at(2023, 3, 15, 14, 30), "2023-03-15 14:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSDateCategory::formattedDateDescription(c.date), c.expected);
    }
}

TEST_F(DateTextTest, YesterdayAcrossMonthAndYearEnds)
{
    ScopedTimeZone zone(ScopedTimeZone::kChina);
    setNow(2024, 1, 1, 8, 0);
    // Yesterday must be found across the change of year and across the leap day of February 2024.
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at(2023, 12, 31, 22, 15)), "昨天 22:15");
    setNow(2024, 3, 1, 8, 0);
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at(2024, 2, 29, 18, 0)), "昨天 18:00");
}

// Days are the zone's: one instant is today in Beijing and yesterday in Berlin.
TEST_F(DateTextTest, DaysFollowTheTimeZone)
{
    // Declared outside the block so the instant outlives the China zone and can be read again in
    // Central Europe.
    double instant;
    {
        ScopedTimeZone zone(ScopedTimeZone::kChina);
        setNow(2024, 3, 15, 14, 30);
        instant = at(2024, 3, 15, 1, 0);
        EXPECT_EQ(NSDateCategory::formattedDateDescription(instant), "今天 01:00");
        EXPECT_TRUE(NSDateCategory::isToday(instant));
    }
    ScopedTimeZone zone(ScopedTimeZone::kCentralEurope);
    // The clock still holds 14:30 in Beijing, 06:30 UTC, which is 07:30 on 15 March in Berlin
    // (UTC+1 before summer time); the instant 01:00 in Beijing is 17:00 UTC on the 14th, that is
    // 18:00 the day before in Berlin.
    EXPECT_EQ(NSDateCategory::formattedDateDescription(instant), "昨天 18:00");
    EXPECT_FALSE(NSDateCategory::isToday(instant));
}

// Yesterday needs day starts exactly 86,400 s apart: after the 23-hour and
// 25-hour days of summer time the full form shows.
TEST_F(DateTextTest, OffsetChangeBetweenTheDaysGivesTheFullForm)
{
    ScopedTimeZone zone(ScopedTimeZone::kCentralEurope);
    struct Case {
        const char* name;
        int nowMonth, nowDay;
        double date;
        const char* expected;
    };
    // In 2024 summer time starts on 31 March and ends on 27 October, so the start of 1 April is
    // 82,800 s after that of 31 March and the start of 28 October is 90,000 s after that of 27
    // October; 2 April and 1 April start 86,400 s apart.
    const Case cases[] = {
        {"after the 23-hour day", 4, 1, at(2024, 3, 31, 12, 0), "2024-03-31 12:00"},
        {"after the 25-hour day", 10, 28, at(2024, 10, 27, 12, 0), "2024-10-27 12:00"},
        {"an ordinary day", 4, 2, at(2024, 4, 1, 12, 0), "昨天 12:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Now is set inside the loop at 10:00 on the case's day, so every case has its own today.
        setNow(2024, c.nowMonth, c.nowDay, 10, 0);
        EXPECT_EQ(NSDateCategory::formattedDateDescription(c.date), c.expected);
    }
}

TEST_F(DateTextTest, LabelsComeFromTheStringTable)
{
    ScopedTimeZone zone(ScopedTimeZone::kChina);
    setNow(2024, 3, 15, 14, 30);
    // Only the today key gets an entry here; the yesterday label falls back to its key.
    LocalizedStrings::setTable({{"common_today", "Today"}});
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at(2024, 3, 15, 9, 5)), "Today 09:05");
    // No entry: the key itself stands as the label.
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at(2024, 3, 14, 9, 5)), "common_yesterday 09:05");
    // An empty table makes the today label fall back to its key as well.
    LocalizedStrings::setTable({});
    EXPECT_EQ(NSDateCategory::formattedDateDescription(at(2024, 3, 15, 9, 5)), "common_today 09:05");
}

TEST_F(DateTextTest, SameCalendarDay)
{
    ScopedTimeZone zone(ScopedTimeZone::kChina);
    setNow(2024, 3, 15, 14, 30);
    struct Case {
        const char* name;
        double a, b;
        bool same;
    };
    // Equality is on year, month and day together: the same day of another month or year is a
    // different day, and one second across midnight is too.
    const Case cases[] = {
        {"first and last second", at(2024, 3, 15, 0, 0), at(2024, 3, 15, 23, 59, 59), true},
        {"across midnight", at(2024, 3, 14, 23, 59, 59), at(2024, 3, 15, 0, 0), false},
        {"same day a month apart", at(2024, 2, 15, 12, 0), at(2024, 3, 15, 12, 0), false},
        {"same day a year apart", at(2023, 3, 15, 12, 0), at(2024, 3, 15, 12, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NSDateCategory::isEqualToDateIgnoringTime(c.a, c.b), c.same);
    }
    // isToday holds from the first to the last second of the local day of now, and not a second
    // outside it.
    EXPECT_TRUE(NSDateCategory::isToday(at(2024, 3, 15, 0, 0)));
    EXPECT_TRUE(NSDateCategory::isToday(at(2024, 3, 15, 23, 59, 59)));
    EXPECT_FALSE(NSDateCategory::isToday(at(2024, 3, 14, 23, 59, 59)));
    EXPECT_FALSE(NSDateCategory::isToday(at(2024, 3, 16, 0, 0)));
}

// The withdraw window of the bubble menu: a message not earlier than two
// minutes before now.
TEST_F(DateTextTest, TwoMinuteWindow)
{
    // No zone is set: the window is plain seconds before the frozen instant, so the local calendar
    // plays no part.
    setNow(2024, 3, 15, 14, 30);
    const double limit = NSDateCategory::dateWithMinutesBeforeNow(2);
    EXPECT_DOUBLE_EQ(limit, now_ - 120);
    // isEarlierThanDate is strict: a message exactly 120 s old is still inside the window, one 121
    // s old is not.
    EXPECT_FALSE(NSDateCategory::isEarlierThanDate(now_ - 119, limit));
    EXPECT_FALSE(NSDateCategory::isEarlierThanDate(now_ - 120, limit));
    EXPECT_TRUE(NSDateCategory::isEarlierThanDate(now_ - 121, limit));
    EXPECT_FALSE(NSDateCategory::isEarlierThanDate(limit, limit));
    // Zero minutes gives now itself.
    EXPECT_DOUBLE_EQ(NSDateCategory::dateWithMinutesBeforeNow(0), now_);
}

}  // namespace
