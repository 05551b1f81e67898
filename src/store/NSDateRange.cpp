/*
 * Builds the ranges from today's or this Monday's local 00:00 plus fixed day and week steps, or
 * from calendar month starts, then converts the bounds from seconds to milliseconds.
 */
#include "store/NSDateRange.h"

#include "store/LocalCalendar.h"

namespace {

constexpr double kDay = 86400;
constexpr double kWeek = 7 * kDay;

}  // namespace

NSDateRange NSDateRange::fromSeconds(double begin, double end)
{
    // Multiplying then casting truncates toward zero, so a bound of 1.5 s becomes 1500 ms and
    // fractions of a millisecond are lost.
    return NSDateRange(static_cast<int64_t>(begin * 1000), static_cast<int64_t>(end * 1000));
}

NSDateRange NSDateRange::dateRangeByDay(double now)
{
    double today = LocalCalendar::startOfDay(now);
    return fromSeconds(today, today + kDay);
}

NSDateRange NSDateRange::dateRangeByYesterDay(double now)
{
    double today = LocalCalendar::startOfDay(now);
    return fromSeconds(today - kDay, today);
}

NSDateRange NSDateRange::dateRangeByBeforeYesterDay(double now)
{
    double today = LocalCalendar::startOfDay(now);
    return fromSeconds(today - 2 * kDay, today - kDay);
}

NSDateRange NSDateRange::dateRangeBySevenDays(double now)
{
    double today = LocalCalendar::startOfDay(now);
    return fromSeconds(today - kWeek, today);
}

NSDateRange NSDateRange::dateRangeByWeek(double now)
{
    double monday = LocalCalendar::startOfWeek(now);
    return fromSeconds(monday, monday + kWeek);
}

NSDateRange NSDateRange::dateRangeByLastWeek(double now)
{
    double monday = LocalCalendar::startOfWeek(now);
    return fromSeconds(monday - kWeek, monday);
}

NSDateRange NSDateRange::dateRangeByMonth(double now)
{
    // Offset 1 passes month 13 in December, which mktime rolls into January of the next year;
    // offset -1 in January likewise gives the December before.
    return fromSeconds(LocalCalendar::startOfMonth(now), LocalCalendar::startOfMonth(now, 1));
}

NSDateRange NSDateRange::dateRangeByLastMonth(double now)
{
    return fromSeconds(LocalCalendar::startOfMonth(now, -1), LocalCalendar::startOfMonth(now));
}
