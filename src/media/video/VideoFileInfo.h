#pragma once
#include <QImage>

#include <string>

// What a video file tells about itself: its duration from the container and
// its first frame, turned as the recording's display matrix says.
class VideoFileInfo {
public:
    // Seconds, or a negative number when the file cannot be read.
    static double duration(const std::string& path);
    static QImage firstFrame(const std::string& path);
};
