#pragma once

// Where the parts of the two recording overlays sit, worked out once from
// the overlay's size at creation (w x h points; a zero size gives negative
// offsets, and later size changes move nothing), with their looks.
class VoiceOverlayLayout {
public:
    struct Frame {
        double x, y, width, height;
        bool operator==(const Frame&) const = default;
    };

    // The overlays the chat screens make: 150-point squares, centred, top at
    // the navigation bar's height plus 150, hidden.
    static constexpr double kOverlaySide = 150;
    static constexpr double kOverlayTopBelowBar = 150;
    // The too-short notice hides again after this many seconds.
    static constexpr double kTooShortSeconds = 0.5;

    // --- the recording overlay: black at 65 %, corner radius 10
    static constexpr unsigned kRecordingColor = 0x000000;
    static constexpr double kRecordingOpacity = 0.65;
    static constexpr double kCornerRadius = 10;
    static constexpr double kHintFontSize = 12;
    static Frame levelImage(double w, double h) { return {w / 2 - 30, 30, 60, 90}; }
    static Frame cancelIcon(double w, double h) { return {w / 2 - 17, h / 2 - 22, 34, 34}; }
    static Frame hintLabel(double w, double h) { return {0, h - 45, w, 35}; }

    // --- the too-short notice: the system's light grey
    static constexpr const char* kTooShortImage = "registered_icon_quxiao";
    static constexpr const char* kTooShortText = "录音时间短，录音取消";
    static constexpr double kTooShortFontSize = 10;
    static Frame tooShortIcon(double w, double h) { return {w / 2 - 30, (h - 50) / 2 - 30, 60, 60}; }
    static Frame tooShortLabel(double w, double h) { return {0, h - 50, w, 50}; }
};
