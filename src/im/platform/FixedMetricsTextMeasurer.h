#pragma once
#include "im/platform/TextMeasurer.h"

// Text measured with fixed metrics, the same on every machine: a character
// below U+0080 is half the point size wide, any other character the full
// point size; a line is 1.2 times the point size high, rounded up. Lines end
// at "\n" and wherever the next character would pass the width. The width
// reported is the widest line, rounded up.
class FixedMetricsTextMeasurer : public TextMeasurer {
public:
    ContentSize measure(const std::string& text, const TextFont& font,
                        double maxWidth) const override;
};
