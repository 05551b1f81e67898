#pragma once
#include <string>

// What a compressed video is: MPEG-4 with H.264 video and AAC sound. The
// medium-quality preset keeps the picture's shape within 480 x 360 (never
// enlarged) at a quality the chat's short videos need.
struct VideoExportSettings {
    int maxLongSide = 480;
    int maxShortSide = 360;
    int crf = 26;
    std::string x264Preset = "veryfast";
    int audioBitRate = 64000;
    int maxAudioChannels = 2;
    int maxFrameRate = 30;
    // Encoder threads (0: as many as the encoder likes).
    int threads = 0;

    static VideoExportSettings mediumQuality() { return {}; }
};
