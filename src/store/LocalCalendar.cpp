/*
 * Converts between seconds since 1970 and local calendar fields with localtime_r and mktime; day
 * counts, period starts and strftime text are built on those two conversions, with mktime
 * normalizing each adjusted date.
 */
#include "store/LocalCalendar.h"

#include <cmath>

namespace {

struct tm localParts(double time)
{
    // Flooring rather than truncating puts a negative fractional time such as -0.5 in the second
    // before 1970.
    time_t seconds = static_cast<time_t>(std::floor(time));
    struct tm parts {};
    localtime_r(&seconds, &parts);
    return parts;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counts years from March so that February and its leap day end the year; for 1970-01-01 the
    // steps give y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 − 719468 =
    // 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

LocalCalendar::Date LocalCalendar::components(double time)
{
    struct tm parts = localParts(time);
    Date date;
    date.year = parts.tm_year + 1900;
    date.month = parts.tm_mon + 1;
    date.day = parts.tm_mday;
    date.hour = parts.tm_hour;
    date.minute = parts.tm_min;
    date.second = parts.tm_sec;
    date.weekday = parts.tm_wday + 1;
    return date;
}

double LocalCalendar::makeTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight-saving time is in force on that date.
    parts.tm_isdst = -1;
    return static_cast<double>(mktime(&parts));
}

double LocalCalendar::startOfDay(double time)
{
    Date date = components(time);
    return makeTime(date.year, date.month, date.day);
}

double LocalCalendar::startOfWeek(double time)
{
    Date date = components(time);
    // Monday (2) gives 0 and Saturday (7) gives 5; a zero or negative day is rolled back into the
    // previous month by makeTime.
    int daysSinceMonday = (date.weekday + 5) % 7;  // Sunday (1) gives 6
    return makeTime(date.year, date.month, date.day - daysSinceMonday);
}

double LocalCalendar::startOfMonth(double time, int offset)
{
    Date date = components(time);
    return makeTime(date.year, date.month + offset, 1);
}

int64_t LocalCalendar::dayNumber(double time)
{
    Date date = components(time);
    return daysFromCivil(date.year, static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
}

std::string LocalCalendar::format(double time, const char* pattern)
{
    struct tm parts = localParts(time);
    char text[64];
    // strftime returns 0 when the text does not fit in 64 bytes, so an overlong result comes back
    // empty.
    size_t length = strftime(text, sizeof text, pattern, &parts);
    return std::string(text, length);
}
