#pragma once
#include <cstdint>
#include <string>

// Day-relative texts and tests on dates. A date is seconds since 1970; "now"
// is the process clock (base::Clock::shared()); days follow the process's
// time zone (TZ). No state is kept between calls.
class NSDateCategory {
public:
    NSDateCategory() = delete;

    // "<today label> HH:mm", "<yesterday label> HH:mm" or "yyyy-MM-dd HH:mm".
    // The first space always ends the day part. Yesterday needs the two day
    // starts to lie exactly 86,400 s apart, so across a change of the zone's
    // offset the full form shows.
    static std::string formattedDateDescription(double date);
    // The same with `now` deciding which day is today.
    static std::string formattedDateDescription(double date, double now);
    static bool isToday(double date);
    // Same year, month and day in the local calendar.
    static bool isEqualToDateIgnoringTime(double date, double other);
    // now − minutes × 60, without calendar arithmetic.
    static double dateWithMinutesBeforeNow(int64_t minutes);
    // Strictly before; a date is not earlier than itself.
    static bool isEarlierThanDate(double date, double other);
};
