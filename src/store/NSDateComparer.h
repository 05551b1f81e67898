#pragma once
#include "base/Clock.h"
#include "store/NSDateRange.h"

#include <cstdint>
#include <string>

// Sorts a time into a day class relative to today, counts days and formats
// dates. Times in milliseconds since 1970 are int64; dates are seconds since
// 1970. The stored ranges are rebuilt on the first classification after
// today has ended. Use one comparer from one thread at a time.
class NSDateComparer {
public:
    enum DateType : int32_t {
        kToday = 1,
        kYesterday = 2,
        kBeforeYesterday = 3,
        kThisMonth = 5,
        kSevenDays = 6,
        kLastWeek = 7,
        kLastMonth = 8,
        kThisYear = 9,
        kOther = 10,
    };

    static NSDateComparer& instance();

    // `clock` (default: the process clock) tells the current time.
    explicit NSDateComparer(base::ClockPtr clock = nullptr);

    void checkTimeIntervalNow();
    int32_t dateTypeWithTimeInterval(int64_t time);
    // Calendar days from the time's day to today: positive in the past.
    int64_t daysBetweenNowFromTimeInterval(int64_t time);
    // Calendar days between the two times' days, never negative.
    int64_t daysBetweenTimeInterval(int64_t time, int64_t toTimeInterval);

    std::string getTimeStrByDate(double date) const;      // "HH:mm"
    std::string getDateTimeStrByDate(double date) const;  // "yyyy-MM-dd HH:mm"
    std::string getDateStrByDate(double date) const;      // "yyyy-MM-dd"
    bool isSameDay(double date, double date2) const;

    // Seconds since 1970 up to which the ranges hold: the end of today.
    double currentTime() const { return currentTime_; }
    const NSDateRange& dayRange() const { return dayRange_; }
    const NSDateRange& yesterDayRange() const { return yesterDayRange_; }
    const NSDateRange& beforeYesterDayRange() const { return beforeYesterDayRange_; }
    const NSDateRange& sevenDaysRange() const { return sevenDaysRange_; }
    const NSDateRange& weekRange() const { return weekRange_; }
    const NSDateRange& lastWeekRange() const { return lastWeekRange_; }
    const NSDateRange& monthRange() const { return monthRange_; }
    const NSDateRange& lastMonthRange() const { return lastMonthRange_; }

private:
    double now() const;

    base::ClockPtr clock_;
    double currentTime_ = 0;
    NSDateRange dayRange_;
    NSDateRange yesterDayRange_;
    NSDateRange beforeYesterDayRange_;
    NSDateRange sevenDaysRange_;
    NSDateRange weekRange_;
    NSDateRange lastWeekRange_;
    NSDateRange monthRange_;
    NSDateRange lastMonthRange_;
};
