#pragma once
#include <ostream>
#include <string>

// A font as the message model names it: a family ("system" for the
// platform's interface font) and a size in points.
struct TextFont {
    std::string family;
    double pointSize = 0;
};

// A size on screen in points.
struct ContentSize {
    double width = 0;
    double height = 0;
    bool operator==(const ContentSize&) const = default;

    // "{width, height}", as the platform writes a size ("{240, 34}").
    std::string toString() const;
    // The text form back; (0, 0) when the text is not of that form.
    static ContentSize fromString(const std::string& text);
};

// For test failure messages.
inline void PrintTo(const ContentSize& size, std::ostream* os) { *os << size.toString(); }

// Measures text for layout. The screen layer installs one that asks the real
// font engine; until then, and in tests, the fixed-metrics one stands in
// (FixedMetricsTextMeasurer).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The size of `text` in `font`, laid out at most `maxWidth` points wide,
    // lines broken at characters; the height is unbounded.
    virtual ContentSize measure(const std::string& text, const TextFont& font,
                                double maxWidth) const = 0;
};
