/*
 * Stateless helpers gathered in a class that cannot be instantiated. encrypt and decrypt share one
 * block layout: a CRC-32 in shuffled byte order, four zero bytes, then the keyed payload, all
 * hex-encoded. decrypt checks length, checksum and UTF-8 validity, in that order. A small UTF-8
 * decoder serves both that check and the digit test, which looks code points up in a sorted table
 * of digit runs.
 */
#include "store/Utility.h"

#include "base/Clock.h"
#include "base/GlobalQueue.h"
#include "store/LocalCalendar.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <regex>

namespace {

// Mask of the scrambled text, shared by both directions.
constexpr unsigned char kScrambleMask = 0x5C;

constexpr const char* kToday = "今天";
constexpr const char* kYesterday = "昨天";

// First code point of each run of ten decimal digits (Unicode category Nd).
constexpr char32_t kDigitZeros[] = {
    0x30,    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,
    0xC66,   0xCE6,   0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,
    0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,
    0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
    0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0,
    0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
    0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E950, 0x1FBF0,
};

bool isDecimalDigit(char32_t c)
{
    // The upper bound finds the first run start above c, so the entry before it is the only run c
    // could belong to. For '7' that run starts at '0', and 7 < 10 accepts it; code points below
    // the first entry have no run and fail.
    const char32_t* it = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), c);
    return it != std::begin(kDigitZeros) && c - *(it - 1) < 10;
}

// Decodes one UTF-8 sequence at `i`; false on a malformed one.
bool nextCodePoint(const std::string& text, size_t& i, char32_t& out)
{
    // The caller keeps i below text.size(); bytes 0x80-0xC1 and 0xF5-0xFF cannot start a sequence
    // and are refused.
    unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length;
    char32_t value;
    if (lead < 0x80) {
        out = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return false;
    }
    if (i + length > text.size()) {
        return false;
    }
    for (size_t k = 1; k < length; ++k) {
        unsigned char c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (c & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as E0 80 80 decoding to 0, below the three-byte minimum 0x800.
    // Values past U+10FFFF and UTF-16 surrogates are also refused.
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    out = value;
    i += length;
    return true;
}

bool isValidUtf8(const std::string& text)
{
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        if (!nextCodePoint(text, i, c)) {
            return false;
        }
    }
    return true;
}

// Byte order of the checksum in the block: bits 0-7, 24-31, 8-15, 16-23.
constexpr int kCrcShifts[4] = {0, 24, 8, 16};

uint32_t payloadCrc(const std::string& block)
{
    // The checksum covers only the payload after the eight-byte header, so filling the header
    // afterwards does not change it; callers must pass at least eight bytes.
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(block.data()) + 8, static_cast<uInt>(block.size() - 8)));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An empty key adds nothing rather than dividing by zero.
unsigned char keyByte(const std::string& key, size_t i)
{
    return key.empty() ? 0 : static_cast<unsigned char>(key[i % key.size()]);
}

}  // namespace

std::optional<std::string> Utility::uncompress(const std::string& data, size_t length)
{
    if (data.empty()) {
        // Empty input skips zlib entirely and comes back empty, whatever length asks for.
        return data;
    }
    // zlib writes straight into this preallocated buffer, so the output never grows past length.
    std::string output(length, '\0');
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    if (inflateInit(&stream) != Z_OK) {
        return std::nullopt;
    }
    // A single inflate call over the whole input; a stream that needs more room than length leaves
    // status short of Z_STREAM_END.
    int status = inflate(&stream, Z_SYNC_FLUSH);
    // inflateEnd runs before the status check, so the inflate state is freed on every path after a
    // successful init.
    int ended = inflateEnd(&stream);
    if (status != Z_STREAM_END || ended != Z_OK) {
        return std::nullopt;
    }
    return output;
}

std::string Utility::encrypt(const std::string& text, const std::string& key)
{
    std::string block(8 + text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]) ^ kScrambleMask;
        // Masks first, then adds the key byte modulo 256. For text "A" (0x41) and key "B" (0x42):
        // 0x41 ^ 0x5C = 0x1D, and 0x1D + 0x42 = 0x5F.
        block[8 + i] = static_cast<char>(static_cast<unsigned char>(c + keyByte(key, i)));
    }
    // The checksum is taken once the payload is final; bytes 4 to 7 stay zero.
    uint32_t crc = payloadCrc(block);
    for (int k = 0; k < 4; ++k) {
        block[k] = static_cast<char>((crc >> kCrcShifts[k]) & 0xFF);
    }
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(block.size() * 2);
    // Each block byte becomes two lower-case hex digits, so one text byte yields 18 characters in
    // all.
    for (unsigned char c : block) {
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}

std::optional<std::string> Utility::decrypt(const std::string& text, const std::string& key)
{
    std::string block;
    block.reserve(text.size() / 2);
    // Pairs are read while two characters remain, so a trailing odd character is ignored; any
    // character that is not hex fails the call.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = hexDigit(text[i]);
        int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        block += static_cast<char>(high * 16 + low);
    }
    // Fewer than eight bytes cannot hold the header, and payloadCrc needs at least eight.
    if (block.size() < 8) {
        return std::nullopt;
    }
    uint32_t stored = 0;
    for (int k = 0; k < 4; ++k) {
        stored |= static_cast<uint32_t>(static_cast<unsigned char>(block[k])) << kCrcShifts[k];
    }
    // Only the checksum bytes are compared; the four reserved bytes are not checked.
    if (stored != payloadCrc(block)) {
        return std::nullopt;
    }
    std::string plain(block.size() - 8, '\0');
    for (size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(block[8 + i]);
        // Undoes encrypt in reverse order: subtracts the key byte modulo 256, then applies the
        // same XOR.
        c = static_cast<unsigned char>(c - keyByte(key, i));
        plain[i] = static_cast<char>(c ^ kScrambleMask);
    }
    // The checksum covers the scrambled bytes and not the key, so a wrong key still passes it.
    // Such a result is refused only here, and only when it is not valid UTF-8.
    if (!isValidUtf8(plain)) {
        return std::nullopt;
    }
    return plain;
}

Utility::Size Utility::fitSize(Size size, Size inSize)
{
    // A size already inside the bound is returned as it is, never enlarged.
    if (size.width <= inSize.width && size.height <= inSize.height) {
        return size;
    }
    // Landscape and square sizes take the bound's width: 400x300 in 200x200 gives 200x150, since
    // 300 * 200 / 400 = 150.
    if (size.width >= size.height) {
        float height = std::ceil(static_cast<float>(size.height * inSize.width / size.width));
        return Size{inSize.width, height};
    }
    // Portrait sizes take the bound's height: 300x600 in 200x200 gives 100x200, with the width
    // rounded up.
    float width = std::ceil(static_cast<float>(size.width * inSize.height / size.height));
    return Size{width, inSize.height};
}

std::optional<std::string> Utility::date2Interval(const std::string& text)
{
    int year, month, day, hour, minute, second, consumed = -1;
    // %n records how many characters were read, so any trailing text makes consumed differ from
    // the length and is refused.
    if (text.empty() ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &consumed) != 6 ||
        consumed != static_cast<int>(text.size())) {
        return std::nullopt;
    }
    double date = LocalCalendar::makeTime(year, month, day, hour, minute, second);
    LocalCalendar::Date parsed = LocalCalendar::components(date);
    if (parsed.year != year || parsed.month != month || parsed.day != day) {
        return std::nullopt;  // 30 February and the like
    }

    double now = base::Clock::shared()->now();
    // Times in the future count as zero seconds ago and read as 刚刚.
    int64_t ago = now > date ? static_cast<int64_t>(now - date) : 0;
    char out[64];
    if (ago < 60) {
        return std::string("刚刚");
    }
    if (ago < 3600) {
        // Whole minutes, rounded down: 150 seconds gives 2分钟前.
        std::snprintf(out, sizeof out, "%d分钟前", static_cast<int>(ago / 60));
        return std::string(out);
    }
    // The hour form lasts until six hours (21600 s): 21599 s still gives 5小时前.
    if (ago < 21600) {
        std::snprintf(out, sizeof out, "%d小时前", static_cast<int>(ago / 3600));
        return std::string(out);
    }

    LocalCalendar::Date today = LocalCalendar::components(now);
    std::string time = LocalCalendar::format(date, "%H:%M");
    // Only the same year and month are compared, so a yesterday in the previous month falls
    // through to the full date.
    if (parsed.year == today.year && parsed.month == today.month) {
        if (parsed.day == today.day) {
            return std::string(kToday) + " " + time;
        }
        if (parsed.day == today.day - 1) {
            return std::string(kYesterday) + " " + time;
        }
        if (parsed.day == today.day - 2) {
            return "前天 " + time;
        }
    }
    return LocalCalendar::format(date, "%Y-%m-%d");
}

base::Value Utility::getGPSDictionaryForLocation(const Location& location)
{
    base::Value gps = base::Value::object();
    gps["GPSVersion"] = "2.2.0.0";

    time_t seconds = static_cast<time_t>(std::floor(location.timestamp));
    // The fraction of the second, truncated to whole microseconds: a timestamp ending in .25 gives
    // 250000.
    int micros = static_cast<int>((location.timestamp - std::floor(location.timestamp)) * 1e6);
    struct tm utc {};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06d", utc.tm_hour, utc.tm_min, utc.tm_sec,
                  std::clamp(micros, 0, 999999));
    gps["TimeStamp"] = text;
    std::strftime(text, sizeof text, "%Y:%m:%d", &utc);
    gps["DateStamp"] = text;

    // Signs move into the Ref keys and only magnitudes are stored; zero counts as N and E.
    gps["LatitudeRef"] = location.latitude < 0 ? "S" : "N";
    gps["Latitude"] = static_cast<float>(std::fabs(location.latitude));
    gps["LongitudeRef"] = location.longitude < 0 ? "W" : "E";
    gps["Longitude"] = static_cast<float>(std::fabs(location.longitude));
    // An unknown altitude leaves both altitude keys out; below sea level is marked "1".
    if (!std::isnan(location.altitude)) {
        gps["AltitudeRef"] = location.altitude < 0 ? "1" : "0";
        gps["Altitude"] = static_cast<float>(std::fabs(location.altitude));
    }
    if (location.speed >= 0) {
        gps["SpeedRef"] = "K";
        // Metres per second times 3.6 gives kilometres per hour, the "K" unit: 10 m/s gives 36.
        gps["Speed"] = static_cast<float>(location.speed * 3.6);
    }
    if (location.course >= 0) {
        // A course of 0 is kept, since only negative values mean unknown; "T" marks a true
        // bearing.
        gps["TrackRef"] = "T";
        gps["Track"] = static_cast<float>(location.course);
    }
    return gps;
}

std::optional<std::string> Utility::getFullWeekend(int weekday)
{
    static const char* kNames[] = {"星期日", "星期一", "星期二", "星期三",
                                   "星期四", "星期五", "星期六"};
    if (weekday < 1 || weekday > 7) {
        return std::nullopt;
    }
    return std::string(kNames[weekday - 1]);
}

void Utility::performInBackground(base::DispatchQueue::Task task)
{
    base::GlobalQueue::shared()->async(std::move(task));
}

bool Utility::isPureNumandCharacters(const std::string& text)
{
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        // Malformed UTF-8 fails, as does any code point that is not a digit, so full-width digits
        // pass but ASCII letters do not.
        if (!nextCodePoint(text, i, c) || !isDecimalDigit(c)) {
            return false;
        }
    }
    return true;
}

bool Utility::isTelphoneNo(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    // Besides 13x and 147, the 15 class excludes 4 and the 18 class lists 0 and 5-9; exactly eight
    // more digits must end the text. The static pattern is compiled once.
    static const std::regex kPattern(R"(^((13[0-9])|(147)|(15[^4,\D])|(18[0,5-9]))\d{8}$)");
    return std::regex_match(text, kPattern);
}
