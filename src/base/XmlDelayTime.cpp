/*
 * Turns the stamp attribute of an XMPP delay element into seconds since the Unix epoch, or
 * nothing. The helpers digits and literal advance a shared cursor and leave it where it was on a
 * mismatch. Each format parser fills Fields plus a zone offset, and toSeconds checks the calendar
 * and converts with timegm. delayDate picks the child element and tries the formats that fit it in
 * a fixed order.
 */
#include "base/XmlDelayTime.h"

#include <cctype>
#include <ctime>

namespace base {

namespace {

const char* const kDelayNs = "urn:xmpp:delay";
const char* const kLegacyNs = "jabber:x:delay";
const char* const kStimeNs = "jabber:stime:delay";

// Reads `count` decimal digits at pos.
bool digits(const std::string& s, size_t& pos, size_t count, int& out) {
    // Exactly `count` digits are needed, with no sign and no fewer. For example, "2024-" with
    // count 4 yields 2024 and moves pos by four.
    if (pos + count > s.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = s[pos + i];
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool literal(const std::string& s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years but 1900 is not, so 29 February 1900 is
    // refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// A day that does not exist (31 February) is refused rather than rolled
// over into the next month.
std::optional<double> toSeconds(const Fields& f, int offsetSeconds, double fraction = 0) {
    // A second of 60 is allowed for a leap second. timegm normalises the surplus, so 23:59:60
    // gives the same result as 00:00:00 of the next day.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month) || f.hour > 23 ||
        f.minute > 59 || f.second > 60) {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = f.year - 1900;
    parts.tm_mon = f.month - 1;
    parts.tm_mday = f.day;
    parts.tm_hour = f.hour;
    parts.tm_min = f.minute;
    parts.tm_sec = f.second;
    time_t utc = timegm(&parts);
    // The offset is subtracted to reach UTC, so 12:00 at +02:00 becomes 10:00 UTC, which is 7200
    // seconds less.
    return static_cast<double>(utc) - offsetSeconds + fraction;
}

// "yyyy-MM-dd" then `separator` then "HH:mm:ss".
bool dateAndTime(const std::string& s, size_t& pos, char separator, Fields& f) {
    return digits(s, pos, 4, f.year) && literal(s, pos, '-') && digits(s, pos, 2, f.month) &&
           literal(s, pos, '-') && digits(s, pos, 2, f.day) && literal(s, pos, separator) &&
           digits(s, pos, 2, f.hour) && literal(s, pos, ':') && digits(s, pos, 2, f.minute) &&
           literal(s, pos, ':') && digits(s, pos, 2, f.second);
}

// A signed offset "+hh", "+hhmm" or "+hh:mm" (also single-digit hours after
// GMT); the offset in seconds.
std::optional<int> signedOffset(const std::string& s, size_t pos, bool shortHours) {
    // pos is taken by value here, and the whole rest of the string must be the offset.
    if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return std::nullopt;
    int sign = s[pos++] == '-' ? -1 : 1;
    size_t start = pos;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
    size_t run = pos - start;
    int hours = 0, minutes = 0;
    // Four digits in a row are read as hhmm, so +0530 gives 19800. Two digits are hours,
    // optionally followed by ':' and two minute digits. One digit is allowed only when shortHours
    // is set, so GMT+5 gives 18000, and any other run length fails.
    if (run == 4) {
        hours = std::stoi(s.substr(start, 2));
        minutes = std::stoi(s.substr(start + 2, 2));
    } else if (run == 2 || (run == 1 && shortHours)) {
        hours = std::stoi(s.substr(start, run));
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!digits(s, pos, 2, minutes)) return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // The offset fails on trailing text, on hours above 23 and on minutes above 59.
    if (pos != s.size() || hours > 23 || minutes > 59) return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

}  // namespace

std::optional<double> XmlDelayTime::parseZonedStamp(const std::string& stamp) {
    Fields f;
    size_t pos = 0;
    // Example: "2024-01-02 03:04:05 +0100" reads the date and time, then the space, leaving the
    // zone "+0100".
    if (!dateAndTime(stamp, pos, ' ', f) || !literal(stamp, pos, ' ')) return std::nullopt;
    std::string zone = stamp.substr(pos);
    int offset = 0;
    // A bare GMT, UTC or Z means no offset. After a GMT or UTC prefix the hours may be a single
    // digit; otherwise the zone must be a full signed offset, so an empty zone fails.
    if (zone == "GMT" || zone == "UTC" || zone == "Z") {
        offset = 0;
    } else if (zone.rfind("GMT", 0) == 0 || zone.rfind("UTC", 0) == 0) {
        auto value = signedOffset(zone, 3, true);
        if (!value) return std::nullopt;
        offset = *value;
    } else {
        auto value = signedOffset(zone, 0, false);
        if (!value) return std::nullopt;
        offset = *value;
    }
    return toSeconds(f, offset);
}

std::optional<double> XmlDelayTime::parseUtcStamp(const std::string& stamp) {
    Fields f;
    size_t pos = 0;
    if (!dateAndTime(stamp, pos, 'T', f) || !literal(stamp, pos, 'Z') || pos != stamp.size()) {
        return std::nullopt;
    }
    return toSeconds(f, 0);
}

std::optional<double> XmlDelayTime::parseXep0082DateTime(const std::string& stamp) {
    Fields f;
    size_t pos = 0;
    if (!dateAndTime(stamp, pos, 'T', f)) return std::nullopt;
    double fraction = 0;
    // Fraction digits are added by falling place value, so ".25" gives 0.2 plus 0.05. A dot with
    // no digits after it fails.
    if (pos < stamp.size() && stamp[pos] == '.') {
        size_t start = ++pos;
        double scale = 0.1;
        while (pos < stamp.size() && std::isdigit(static_cast<unsigned char>(stamp[pos]))) {
            fraction += (stamp[pos++] - '0') * scale;
            scale /= 10;
        }
        if (pos == start) return std::nullopt;
    }
    // 'Z' must be the last character. Otherwise exactly six characters must remain, in the form
    // "+hh:mm".
    if (pos < stamp.size() && stamp[pos] == 'Z' && pos + 1 == stamp.size()) return toSeconds(f, 0, fraction);
    size_t zoneStart = pos;
    if (stamp.size() - zoneStart != 6 || stamp[zoneStart + 3] != ':') return std::nullopt;
    auto offset = signedOffset(stamp, zoneStart, false);
    if (!offset) return std::nullopt;
    return toSeconds(f, *offset, fraction);
}

std::optional<double> XmlDelayTime::parseLegacyStamp(const std::string& stamp) {
    Fields f;
    size_t pos = 0;
    // Compact form such as "20240102T03:04:05": no separators inside the date and nothing after
    // the seconds.
    if (!(digits(stamp, pos, 4, f.year) && digits(stamp, pos, 2, f.month) && digits(stamp, pos, 2, f.day) &&
          literal(stamp, pos, 'T') && digits(stamp, pos, 2, f.hour) && literal(stamp, pos, ':') &&
          digits(stamp, pos, 2, f.minute) && literal(stamp, pos, ':') && digits(stamp, pos, 2, f.second)) ||
        pos != stamp.size()) {
        return std::nullopt;
    }
    return toSeconds(f, 0);
}

std::optional<double> XmlDelayTime::delayDate(const XmlElement& element, bool withUtcFormat) {
    // The urn:xmpp:delay child wins over the legacy ones. Its stamp is tried as a zoned stamp,
    // then as strict UTC when withUtcFormat is set, then as an XEP-0082 date-time. Only when that
    // child is absent are the jabber:x:delay and then the jabber:stime:delay children read in the
    // compact form.
    if (auto delay = element.child("delay", kDelayNs)) {
        std::string stamp = delay->attributeValue("stamp");
        if (auto date = parseZonedStamp(stamp)) return date;
        if (withUtcFormat) {
            if (auto date = parseUtcStamp(stamp)) return date;
        }
        return parseXep0082DateTime(stamp);
    }
    auto legacy = element.child("x", kLegacyNs);
    if (!legacy) legacy = element.child("stime", kStimeNs);
    if (legacy) return parseLegacyStamp(legacy->attributeValue("stamp"));
    return std::nullopt;
}

std::optional<double> XmlDelayTime::delayedDeliveryDate(const XmlElement& element) {
    return delayDate(element, true);
}

bool XmlDelayTime::wasDelayed(const XmlElement& element) {
    // Presence alone counts here; the stamp is not parsed, so a delay child with an unreadable
    // stamp still gives true.
    return element.child("delay", kDelayNs) != nullptr || element.child("x", kLegacyNs) != nullptr;
}

// The string parameter is not used. This call differs from delayedDeliveryDate only in skipping
// the strict UTC attempt.
std::optional<double> XmlDelayTime::dateWithElement(const XmlElement& element, const std::string&) {
    return delayDate(element, false);
}

}  // namespace base
