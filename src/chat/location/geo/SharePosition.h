#pragma once
#include <string>

// One position of a live location share as it travels in a position stanza:
// the JSON object {"latitude", "longitude", "direction"}, each value a text
// holding the number's shortest exact decimal form (at most 17 significant
// digits, 39.921337 for example). Latitude and longitude are BD-09 degrees,
// direction the sender's true heading in degrees (0 before any was read).
struct SharePosition {
    double latitude = 0;
    double longitude = 0;
    double direction = 0;

    std::string toJson() const;
    // Missing or unreadable values read as 0; a text that is no JSON object
    // gives all three 0.
    static SharePosition fromJson(const std::string& text);
    // The decimal text of a number as the position writes it.
    static std::string numberText(double value);
};
