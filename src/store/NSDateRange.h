#pragma once
#include "base/Clock.h"

#include <cstdint>

// A span of time between two bounds in milliseconds since 1970, both bounds
// excluded, with factories for the spans around the current day. Each
// factory takes the current time in seconds (default: the process clock).
// Days are whole 86,400 s steps from today's 00:00; weeks begin on Monday.
class NSDateRange {
public:
    NSDateRange() = default;
    NSDateRange(int64_t beginTime, int64_t endTime) : beginTime_(beginTime), endTime_(endTime) {}

    int64_t beginTime() const { return beginTime_; }
    void setBeginTime(int64_t time) { beginTime_ = time; }
    int64_t endTime() const { return endTime_; }
    void setEndTime(int64_t time) { endTime_ = time; }

    // beginTime < time < endTime.
    bool isInRange(int64_t time) const { return beginTime_ < time && time < endTime_; }

    static NSDateRange dateRangeByDay(double now = base::Clock::shared()->now());
    static NSDateRange dateRangeByYesterDay(double now = base::Clock::shared()->now());
    static NSDateRange dateRangeByBeforeYesterDay(double now = base::Clock::shared()->now());
    // The seven days before today; today is not in it.
    static NSDateRange dateRangeBySevenDays(double now = base::Clock::shared()->now());
    static NSDateRange dateRangeByWeek(double now = base::Clock::shared()->now());
    static NSDateRange dateRangeByLastWeek(double now = base::Clock::shared()->now());
    static NSDateRange dateRangeByMonth(double now = base::Clock::shared()->now());
    static NSDateRange dateRangeByLastMonth(double now = base::Clock::shared()->now());

private:
    // Bounds in seconds, kept as milliseconds truncated toward zero.
    static NSDateRange fromSeconds(double begin, double end);

    int64_t beginTime_ = 0;
    int64_t endTime_ = 0;
};
