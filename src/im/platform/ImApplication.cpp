/*
 * Default behaviour shared by applications: the day-relative date text built on LocalCalendar, and
 * cookie methods that leave everything as it was.
 */
#include "im/platform/ImApplication.h"

#include "store/LocalCalendar.h"

std::string ImApplication::formattedDateDescription(double date, double now) const {
    const int64_t days = LocalCalendar::dayNumber(now) - LocalCalendar::dayNumber(date);
    const std::string time = LocalCalendar::format(date, "%H:%M");
    if (days == 0) return "今天 " + time;
    if (days == 1) return "昨天 " + time;
    // A date two or more days back, or one after `now` (a negative difference), gets the full
    // date.
    return LocalCalendar::format(date, "%Y-%m-%d %H:%M");
}

void ImApplication::setWebCookie(const std::string&, const std::string&, const std::string&, const std::string&) {}

void ImApplication::deleteWebCookie(const std::string&, const std::string&, const std::string&) {}
