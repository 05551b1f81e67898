#pragma once
#include <functional>

// The chat font size in points that the text views lay out with: the
// appearance settings' size (ZRCommon::currentFontSize: the stored size held
// between 10 and 40, else 18), unless a test installs a source of its own.
class ChatFontSize {
public:
    static constexpr double kDefaultSize = 18;

    static double currentFontSize();
    // Null restores the settings-store reading.
    static void setSource(std::function<double()> source);
};
