/*
 * Formats and compares dates by the local calendar. Each date is rendered or split through
 * LocalCalendar, and "now" comes from the shared process clock unless a caller passes it in. The
 * description compares "yyyy-MM-dd" texts for today, and parses those texts back into day starts
 * for yesterday. Nothing is cached, so every call reads the clock and the zone afresh.
 */
#include "general/categories/NSDateCategory.h"

#include "base/Clock.h"
#include "general/platform/LocalizedStrings.h"
#include "store/LocalCalendar.h"

#include <cstdio>

namespace {

constexpr const char* kDayPattern = "%Y-%m-%d";
constexpr double kSecondsPerDay = 86400;

double now()
{
    return base::Clock::shared()->now();
}

// 00:00 of the calendar day named by a "yyyy-MM-dd" text, as a formatter
// reading that text back would give it.
double startOfDayText(const std::string& day)
{
    // The fields start at zero, so a text that sscanf cannot read gives the day start of zero
    // parts rather than leftover values.
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    std::sscanf(day.c_str(), "%d-%d-%d", &year, &month, &dayOfMonth);
    return LocalCalendar::makeTime(year, month, dayOfMonth);
}

std::string withTime(const std::string& label, double date)
{
    return label + " " + LocalCalendar::format(date, "%H:%M");
}

}  // namespace

std::string NSDateCategory::formattedDateDescription(double date)
{
    return formattedDateDescription(date, now());
}

std::string NSDateCategory::formattedDateDescription(double date, double now)
{
    const std::string day = LocalCalendar::format(date, kDayPattern);
    const std::string today = LocalCalendar::format(now, kDayPattern);
    // Texts are compared rather than timestamps, so 23:59 on one day and 00:01 on the next are two
    // minutes apart yet fall on different days.
    if (day == today) {
        return withTime(LocalizedStrings::text("common_today"), date);
    }
    // Both sides are day starts, so the time of day cannot disturb the subtraction; a gap of two
    // days gives 172,800 and falls through to the full form.
    if (startOfDayText(today) - startOfDayText(day) == kSecondsPerDay) {
        return withTime(LocalizedStrings::text("common_yesterday"), date);
    }
    return LocalCalendar::format(date, "%Y-%m-%d %H:%M");
}

bool NSDateCategory::isToday(double date)
{
    return isEqualToDateIgnoringTime(date, now());
}

bool NSDateCategory::isEqualToDateIgnoringTime(double date, double other)
{
    LocalCalendar::Date a = LocalCalendar::components(date);
    LocalCalendar::Date b = LocalCalendar::components(other);
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

double NSDateCategory::dateWithMinutesBeforeNow(int64_t minutes)
{
    // For example, 2 minutes gives now − 120 s.
    return now() - static_cast<double>(minutes) * 60;
}

bool NSDateCategory::isEarlierThanDate(double date, double other)
{
    return date < other;
}
