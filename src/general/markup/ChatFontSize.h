#pragma once
#include <functional>

// The chat font size in points that the user chose. Until the appearance
// settings install their own source it is read from the application scope of
// the settings store: "kCurrentFontSize" of "kCurrentFontInfo", else 18.
class ChatFontSize {
public:
    static constexpr double kDefaultSize = 18;

    static double currentFontSize();
    // Null restores the settings-store reading.
    static void setSource(std::function<double()> source);
};
