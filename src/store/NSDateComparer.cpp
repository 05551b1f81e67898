/*
 * Caches the ranges around the current time, rebuilt by checkTimeIntervalNow at construction and
 * once today's range has ended, and classifies millisecond times against them in a fixed priority
 * order; day counts and texts go through LocalCalendar on whole seconds.
 */
#include "store/NSDateComparer.h"

#include "store/LocalCalendar.h"

#include <cstdlib>

NSDateComparer& NSDateComparer::instance()
{
    static NSDateComparer comparer;
    return comparer;
}

NSDateComparer::NSDateComparer(base::ClockPtr clock) : clock_(std::move(clock))
{
    checkTimeIntervalNow();
}

double NSDateComparer::now() const
{
    // Without an injected clock the shared process clock is read on each call.
    return (clock_ ? clock_ : base::Clock::shared())->now();
}

void NSDateComparer::checkTimeIntervalNow()
{
    double time = now();
    dayRange_ = NSDateRange::dateRangeByDay(time);
    yesterDayRange_ = NSDateRange::dateRangeByYesterDay(time);
    beforeYesterDayRange_ = NSDateRange::dateRangeByBeforeYesterDay(time);
    sevenDaysRange_ = NSDateRange::dateRangeBySevenDays(time);
    weekRange_ = NSDateRange::dateRangeByWeek(time);
    lastWeekRange_ = NSDateRange::dateRangeByLastWeek(time);
    monthRange_ = NSDateRange::dateRangeByMonth(time);
    lastMonthRange_ = NSDateRange::dateRangeByLastMonth(time);
    // The end of today in seconds; dateTypeWithTimeInterval compares the current time with it to
    // notice that the stored ranges are stale.
    currentTime_ = static_cast<double>(dayRange_.endTime()) / 1000;
}

int32_t NSDateComparer::dateTypeWithTimeInterval(int64_t time)
{
    if (now() > currentTime_) {
        checkTimeIntervalNow();
    }
    // Order settles overlaps: the seven-day range contains yesterday and the day before, and this
    // month may contain last week, so the earlier, narrower entries win.
    const std::pair<const NSDateRange*, DateType> order[] = {
        {&dayRange_, kToday},           {&yesterDayRange_, kYesterday},
        {&beforeYesterDayRange_, kBeforeYesterday}, {&sevenDaysRange_, kSevenDays},
        {&lastWeekRange_, kLastWeek},   {&monthRange_, kThisMonth},
        {&lastMonthRange_, kLastMonth},
    };
    for (const auto& [range, type] : order) {
        if (range->isInRange(time)) {
            return type;
        }
    }
    // Times in no range fall to a year test; time / 1000 drops the milliseconds by integer
    // division before the conversion to seconds.
    double seconds = static_cast<double>(time / 1000);
    return LocalCalendar::components(seconds).year == LocalCalendar::components(now()).year
               ? kThisYear
               : kOther;
}

int64_t NSDateComparer::daysBetweenNowFromTimeInterval(int64_t time)
{
    // Counts calendar days, not 24-hour spans: a time at 23:59 yesterday gives 1 when now is
    // 00:01.
    return LocalCalendar::dayNumber(now()) -
           LocalCalendar::dayNumber(static_cast<double>(time / 1000));
}

int64_t NSDateComparer::daysBetweenTimeInterval(int64_t time, int64_t toTimeInterval)
{
    return std::llabs(LocalCalendar::dayNumber(static_cast<double>(toTimeInterval / 1000)) -
                      LocalCalendar::dayNumber(static_cast<double>(time / 1000)));
}

std::string NSDateComparer::getTimeStrByDate(double date) const
{
    return LocalCalendar::format(date, "%H:%M");
}

std::string NSDateComparer::getDateTimeStrByDate(double date) const
{
    return LocalCalendar::format(date, "%Y-%m-%d %H:%M");
}

std::string NSDateComparer::getDateStrByDate(double date) const
{
    return LocalCalendar::format(date, "%Y-%m-%d");
}

bool NSDateComparer::isSameDay(double date, double date2) const
{
    LocalCalendar::Date a = LocalCalendar::components(date);
    LocalCalendar::Date b = LocalCalendar::components(date2);
    return a.year == b.year && a.month == b.month && a.day == b.day;
}
