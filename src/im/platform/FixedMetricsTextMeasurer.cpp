/*
 * Walks the UTF-8 bytes once, adding each character's fixed width to the current line and counting
 * lines for the height.
 */
#include "im/platform/FixedMetricsTextMeasurer.h"

#include <algorithm>
#include <cmath>

ContentSize FixedMetricsTextMeasurer::measure(const std::string& text, const TextFont& font,
                                              double maxWidth) const {
    const double narrow = font.pointSize / 2;
    const double wide = font.pointSize;
    const double lineHeight = std::ceil(font.pointSize * 1.2);
    double widest = 0;
    double line = 0;
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // inside a multi-byte character
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        const double advance = c < 0x80 ? narrow : wide;
        // Only a line that already holds something wraps, so a character wider than maxWidth still
        // takes a line of its own.
        if (line > 0 && line + advance > maxWidth) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += advance;
    }
    widest = std::max(widest, line);
    // With point size 14 and width 20, "abcd" wraps before "c" (14 + 7 > 20), giving {14, 2 x 17 =
    // 34}; empty text still gives one line's height.
    return {std::ceil(widest), lines * lineHeight};
}
