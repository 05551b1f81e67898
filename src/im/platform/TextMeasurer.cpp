/*
 * Writes a ContentSize as text with %g (240.5 stays 240.5) and parses that form back.
 */
#include "im/platform/TextMeasurer.h"

#include <cstdio>

std::string ContentSize::toString() const {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", width, height);
    return text;
}

ContentSize ContentSize::fromString(const std::string& text) {
    double w = 0, h = 0;
    char close = 0;
    // Blanks are allowed around the numbers and the comma; a missing closing brace fails the
    // parse.
    if (std::sscanf(text.c_str(), " {%lf , %lf %c", &w, &h, &close) == 3 && close == '}') return {w, h};
    return {};
}
