#pragma once
#include "im/platform/TextMeasurer.h"

// The message model's text measurement on the screens' fonts: the toolkit's
// TextSize (kept sizes on the main thread, a fresh layout on any other). The
// family "system" is the interface font; any other name maps as the screens'
// font names do. Sizes are raised to whole points.
class TextSizeMeasurer : public TextMeasurer {
public:
    ContentSize measure(const std::string& text, const TextFont& font, double maxWidth) const override;
};
