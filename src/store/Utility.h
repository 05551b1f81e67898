#pragma once
#include "base/DispatchQueue.h"
#include "base/Value.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

// Assorted helpers, class operations only: one-call inflation, a keyed byte
// scrambler, size fitting, a relative time text, an EXIF GPS dictionary,
// weekday names, background work and two text tests.
class Utility {
public:
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };

    struct Location {
        double latitude = 0;
        double longitude = 0;
        double altitude = NAN;   // metres; NaN when unknown
        double speed = -1;       // metres per second; negative when unknown
        double course = -1;      // degrees; negative when unknown
        double timestamp = 0;    // seconds since 1970
    };

    Utility() = delete;

    // Inflates one zlib stream into exactly `length` bytes (the tail beyond the
    // inflated data stays zero). Empty input comes back as it is; a stream
    // that is broken, incomplete or longer than `length` gives nullopt.
    static std::optional<std::string> uncompress(const std::string& data, size_t length);

    // Scrambled text: lower-case hexadecimal of a CRC-32, four reserved bytes
    // and the payload, each text byte XOR-ed with a mask and increased by the
    // key byte at its position modulo the key length.
    static std::string encrypt(const std::string& text, const std::string& key);
    // nullopt on a short block, a checksum mismatch or text that is not UTF-8.
    static std::optional<std::string> decrypt(const std::string& text, const std::string& key);

    // Fits the longer side into the bound; the other side follows the aspect.
    static Size fitSize(Size size, Size inSize);

    // "刚刚", "N分钟前", "N小时前", "今天 HH:mm", "昨天 HH:mm", "前天 HH:mm" or
    // "yyyy-MM-dd" for a local "yyyy-MM-dd HH:mm:ss" text, relative to the
    // process clock; nullopt for text of another form.
    static std::optional<std::string> date2Interval(const std::string& text);

    // EXIF GPS keys and values for a location.
    static base::Value getGPSDictionaryForLocation(const Location& location);

    // 1 "星期日" to 7 "星期六"; nullopt for any other number.
    static std::optional<std::string> getFullWeekend(int weekday);

    // Runs the task on the global background queue; returns at once.
    static void performInBackground(base::DispatchQueue::Task task);

    // True when nothing but decimal digits remains (any script's digits),
    // the empty text included.
    static bool isPureNumandCharacters(const std::string& text);
    // True for an eleven-character mobile number of the accepted prefixes.
    static bool isTelphoneNo(const std::string& text);
};
