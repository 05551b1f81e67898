#pragma once
#include <string>

// The chat font size and font name the user chose: device-wide settings
// (application scope of the settings store, key "kCurrentFontInfo", shared
// by every account on the device). Nothing is kept here: every read goes to
// the store, so a change shows at the next reader. Any thread.
//
// Screens derive their text sizes and row heights from currentFontSize()
// whenever they lay out. The stored size comes from the font size screen
// (16 to 24) or from the server copy of another device, which may hold any
// number: what layout reads is held between 10 and 40 points.
class ZRCommon {
public:
    static constexpr const char* kCurrentFontInfo = "kCurrentFontInfo";
    static constexpr const char* kCurrentFontSize = "kCurrentFontSize";
    static constexpr const char* kCurrentFontName = "kCurrentFontName";
    static constexpr const char* kDefaultFontName = "FZLTHJW--GB1-0";
    static constexpr float kDefaultFontSize = 18;
    static constexpr float kMinFontSize = 10;
    static constexpr float kMaxFontSize = 40;

    static ZRCommon& sharedInstance();

    // The size to lay out with: the stored size held between 10 and 40;
    // 18 when none (or no number) is stored.
    float currentFontSize() const;
    // The size as stored (18 when none is stored), for the font size screen's
    // slider, which shows where the stored value lies.
    float storedFontSize() const;
    // Stores the size in "kCurrentFontInfo", keeping its other entries.
    // Posts nothing: the caller announces the change.
    void setCurrentFontSize(float size);

    // The stored name when it is a non-empty text, else "FZLTHJW--GB1-0".
    std::string currentFontName() const;
    void setCurrentFontName(const std::string& name);

private:
    ZRCommon() = default;
};
