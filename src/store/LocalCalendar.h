#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// Calendar arithmetic in the process's time zone (TZ), on times in seconds
// since 1970. Days and months follow the calendar, so days around a change of
// daylight-saving time are not 86,400 s long.
class LocalCalendar {
public:
    struct Date {
        int year = 1970;
        int month = 1;    // 1 to 12
        int day = 1;      // 1 to 31
        int hour = 0;
        int minute = 0;
        int second = 0;
        int weekday = 5;  // 1 Sunday to 7 Saturday
    };

    static Date components(double time);
    // 00:00 of the given calendar day; out-of-range days and months roll over
    // (day 0 is the last day of the month before, month 13 January next year).
    static double makeTime(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0);
    static double startOfDay(double time);
    // 00:00 of the Monday on or before the day of `time` (a Sunday belongs to
    // the week that began six days earlier).
    static double startOfWeek(double time);
    // 00:00 of the first day of the month `offset` months from that of `time`.
    static double startOfMonth(double time, int offset = 0);
    // A running count of calendar days, so that the difference of two counts
    // is the number of days between the two dates.
    static int64_t dayNumber(double time);
    // strftime of the local time.
    static std::string format(double time, const char* pattern);
};
