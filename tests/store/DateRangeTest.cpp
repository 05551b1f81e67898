/*
 * Checks the local-calendar ranges and the comparer that sorts timestamps into them. The fixture
 * pins the zone to UTC+8, and one test uses central Europe for a clock change. Ranges take a time
 * in seconds and report their bounds in milliseconds, so at() builds local wall times in seconds
 * and ms() converts them. The comparer reads "now" from a shared virtual clock, which tests set
 * and advance to cross midnight.
 */
#include "store/NSDateComparer.h"
#include "store/NSDateRange.h"

#include "base/VirtualClock.h"
#include "store/LocalCalendar.h"
#include "store/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Local time in seconds and in milliseconds.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // The fields are read as wall time in whatever zone the ScopedTimeZone has put in force.
    return LocalCalendar::makeTime(y, mo, d, h, mi, s);
}
int64_t ms(double seconds)
{
    // The cast truncates, but every time built here is whole seconds, so nothing is lost.
    return static_cast<int64_t>(seconds * 1000);
}

class DateRangeTest : public ::testing::Test {
protected:
    // Every test in this fixture and in DateComparerTest runs with the zone set for the fixture's
    // lifetime.
    ScopedTimeZone zone_{ScopedTimeZone::kChina};
};

TEST_F(DateRangeTest, UtcEightIsInForce)
{
    // 2024-05-15 00:00 in UTC+8 is 2024-05-14 16:00 UTC.
    EXPECT_EQ(at(2024, 5, 15), 1715702400.0);
}

// A week runs from Monday 00:00 to the next Monday 00:00, 604800000 ms. Sunday still belongs to
// the week that began six days earlier, and a week can start in the previous year. Last week
// always ends exactly where this week begins.
TEST_F(DateRangeTest, WeeksBeginOnMonday)
{
    struct Case {
        const char* name;
        double now;
        double monday;
    };
    const Case cases[] = {
        {"Wednesday noon", at(2024, 5, 15, 12), at(2024, 5, 13)},
        {"Monday at 00:00", at(2024, 5, 13), at(2024, 5, 13)},
        {"Sunday night", at(2024, 5, 19, 23, 59, 59), at(2024, 5, 13)},
        {"Sunday at 00:00", at(2024, 5, 19), at(2024, 5, 13)},
        {"New Year's Day, a Wednesday", at(2025, 1, 1, 9), at(2024, 12, 30)},
        {"New Year's Day, a Sunday", at(2023, 1, 1, 9), at(2022, 12, 26)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSDateRange week = NSDateRange::dateRangeByWeek(c.now);
        NSDateRange lastWeek = NSDateRange::dateRangeByLastWeek(c.now);
        EXPECT_EQ(week.beginTime(), ms(c.monday));
        EXPECT_EQ(week.endTime(), ms(c.monday) + 604800000);
        EXPECT_EQ(lastWeek.endTime(), week.beginTime());
        EXPECT_EQ(lastWeek.beginTime(), lastWeek.endTime() - 604800000);
    }
    // On a Sunday last week began thirteen days earlier.
    EXPECT_EQ(NSDateRange::dateRangeByLastWeek(at(2024, 5, 19, 10)).beginTime(), ms(at(2024, 5, 6)));
}

// The day ranges and the seven-day range are built from local midnight, and isInRange excludes
// both bounds. Today's 00:00 is therefore in neither today nor yesterday, while one millisecond
// later is today and one millisecond earlier is yesterday.
TEST_F(DateRangeTest, DayRangesExcludeTheirBounds)
{
    double now = at(2024, 5, 15, 12, 30);
    double today = at(2024, 5, 15);
    NSDateRange day = NSDateRange::dateRangeByDay(now);
    NSDateRange yesterday = NSDateRange::dateRangeByYesterDay(now);
    NSDateRange before = NSDateRange::dateRangeByBeforeYesterDay(now);
    NSDateRange seven = NSDateRange::dateRangeBySevenDays(now);
    EXPECT_EQ(day.beginTime(), ms(today));
    EXPECT_EQ(day.endTime(), ms(today + 86400));
    EXPECT_EQ(yesterday.beginTime(), ms(today - 86400));
    EXPECT_EQ(before.beginTime(), ms(today - 172800));
    EXPECT_EQ(before.endTime(), yesterday.beginTime());
    EXPECT_EQ(seven.beginTime(), ms(today - 604800));
    EXPECT_EQ(seven.endTime(), ms(today));

    EXPECT_FALSE(day.isInRange(ms(today)));
    EXPECT_FALSE(yesterday.isInRange(ms(today)));
    EXPECT_TRUE(day.isInRange(ms(today) + 1));
    EXPECT_TRUE(yesterday.isInRange(ms(today) - 1));
}

// Last month seen from January is December of the previous year, and December's range ends on 1
// January of the next year.
TEST_F(DateRangeTest, MonthRangesCrossTheYear)
{
    NSDateRange lastOfJanuary = NSDateRange::dateRangeByLastMonth(at(2024, 1, 20));
    EXPECT_EQ(lastOfJanuary.beginTime(), ms(at(2023, 12, 1)));
    EXPECT_EQ(lastOfJanuary.endTime(), ms(at(2024, 1, 1)));
    NSDateRange december = NSDateRange::dateRangeByMonth(at(2024, 12, 31, 23));
    EXPECT_EQ(december.beginTime(), ms(at(2024, 12, 1)));
    EXPECT_EQ(december.endTime(), ms(at(2025, 1, 1)));
}

class DateComparerTest : public DateRangeTest {
protected:
    // "Now" starts at Wednesday 2024-05-15 12:00 local, the moment every classification case is
    // measured from.
    void SetUp() override { clock_ = std::make_shared<base::VirtualClock>(at(2024, 5, 15, 12)); }
    std::shared_ptr<base::VirtualClock> clock_;
};

// The expected types show the order of checks. 9 May is in both the seven-day range and last week,
// yet gets 6, so seven days is tried first. 7 May lies before the seven-day start of 8 May and
// gets 7. Today's midnight falls out of every day range and lands in this month (5). A later month
// of the same year gets 9, like earlier this year.
TEST_F(DateComparerTest, ClassifiesAgainstTheRangesInOrder)
{
    NSDateComparer comparer(clock_);  // Wednesday 2024-05-15 12:00
    struct Case {
        const char* name;
        double time;
        int32_t type;
    };
    const Case cases[] = {
        {"this morning", at(2024, 5, 15, 8), 1},
        {"tonight", at(2024, 5, 15, 23, 59), 1},
        {"yesterday", at(2024, 5, 14, 18), 2},
        {"the day before", at(2024, 5, 13, 9), 3},
        {"six days back, also last week", at(2024, 5, 9, 9), 6},
        {"last week, beyond seven days", at(2024, 5, 7, 10), 7},
        {"this month, before last week", at(2024, 5, 2, 10), 5},
        {"today's 00:00 is in no day range", at(2024, 5, 15), 5},
        {"last month", at(2024, 4, 10), 8},
        {"earlier this year", at(2024, 2, 1), 9},
        {"a year before", at(2023, 12, 31, 23), 10},
        {"a later month", at(2024, 7, 1, 12), 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(comparer.dateTypeWithTimeInterval(ms(c.time)), c.type);
    }
}

// Built at 23:59:59, the comparer reports the next midnight (the 16th) as currentTime and still
// calls noon on the 15th today. Two seconds later the next classification rebuilds for the 16th,
// so the same time becomes yesterday and currentTime moves to the 17th.
TEST_F(DateComparerTest, FirstClassificationAfterMidnightRebuildsTheRanges)
{
    clock_->set(at(2024, 5, 15, 23, 59, 59));
    NSDateComparer comparer(clock_);
    EXPECT_EQ(comparer.currentTime(), at(2024, 5, 16));
    EXPECT_EQ(comparer.dateTypeWithTimeInterval(ms(at(2024, 5, 15, 12))), 1);
    clock_->advance(2);
    EXPECT_EQ(comparer.dateTypeWithTimeInterval(ms(at(2024, 5, 15, 12))), 2);
    EXPECT_EQ(comparer.currentTime(), at(2024, 5, 17));
}

// Differences count calendar days crossed, not 24-hour spans. 23:59 the day before is 1 day away.
// 1 May 23:00 to 3 May 01:00 is only 26 hours but 2 days, in either order. 5 April is 25 + 15 = 40
// days back, and tomorrow gives -1.
TEST_F(DateComparerTest, DayDifferencesCountCalendarDays)
{
    NSDateComparer comparer(clock_);
    EXPECT_EQ(comparer.daysBetweenNowFromTimeInterval(ms(at(2024, 5, 15, 1))), 0);
    EXPECT_EQ(comparer.daysBetweenNowFromTimeInterval(ms(at(2024, 5, 14, 23, 59))), 1);
    EXPECT_EQ(comparer.daysBetweenNowFromTimeInterval(ms(at(2024, 4, 5, 12))), 40);
    EXPECT_EQ(comparer.daysBetweenNowFromTimeInterval(ms(at(2024, 5, 16, 12))), -1);

    int64_t a = ms(at(2024, 5, 1, 23));
    int64_t b = ms(at(2024, 5, 3, 1));
    EXPECT_EQ(comparer.daysBetweenTimeInterval(a, b), 2);
    EXPECT_EQ(comparer.daysBetweenTimeInterval(b, a), 2);
    EXPECT_EQ(comparer.daysBetweenTimeInterval(a, ms(at(2024, 5, 1, 0, 0, 1))), 0);
}

// Local midnights are about 23 hours apart across the clock change, yet the counts stay whole. 30
// March 23:45 to 1 April 00:30 is 2 days, and 31 March 00:15 to 1 April 23:45 is 1 day.
TEST(DateComparerSummerTime, DaysAcrossTheClockChangeAreWhole)
{
    ScopedTimeZone zone(ScopedTimeZone::kCentralEurope);
    // 2024-03-31 has 23 hours in central Europe.
    auto clock = std::make_shared<base::VirtualClock>(at(2024, 4, 1, 0, 30));
    NSDateComparer comparer(clock);
    EXPECT_EQ(comparer.daysBetweenNowFromTimeInterval(ms(at(2024, 3, 30, 23, 45))), 2);
    EXPECT_EQ(comparer.daysBetweenTimeInterval(ms(at(2024, 3, 31, 0, 15)), ms(at(2024, 4, 1, 23, 45))), 1);
    EXPECT_EQ(NSDateRange::dateRangeByDay(at(2024, 3, 31, 12)).beginTime(), ms(at(2024, 3, 31)));
}

// Formatting uses the local zone. 16:30 UTC is 00:30 on the next day in UTC+8, so the date reads
// the 16th. isSameDay compares local calendar dates, year included.
TEST_F(DateComparerTest, FormatsInTheLocalZone)
{
    NSDateComparer comparer(clock_);
    double instant = 1715790600;  // 2024-05-15 16:30 UTC
    EXPECT_EQ(comparer.getTimeStrByDate(instant), "00:30");
    EXPECT_EQ(comparer.getDateStrByDate(instant), "2024-05-16");
    EXPECT_EQ(comparer.getDateTimeStrByDate(instant), "2024-05-16 00:30");
    EXPECT_TRUE(comparer.isSameDay(at(2024, 5, 16), at(2024, 5, 16, 23, 59, 59)));
    EXPECT_FALSE(comparer.isSameDay(at(2024, 5, 15, 23, 59, 59), at(2024, 5, 16)));
    EXPECT_FALSE(comparer.isSameDay(at(2024, 5, 16), at(2023, 5, 16)));
}

}  // namespace
