#pragma once
#include <QImage>

#include <memory>
#include <string>

// Writes pictures as a movie: H.264 in a QuickTime file, each frame stamped
// with its time in seconds from the start. Used by the camera stand-in to
// record what it shows.
class MovieFileWriter {
public:
    MovieFileWriter();
    ~MovieFileWriter();

    // w x h (made even); false when the file cannot be made.
    bool open(const std::string& path, int width, int height, int frameRate = 15);
    bool addFrame(const QImage& frame, double seconds);
    // Flushes and closes; false when nothing could be written.
    bool finish();
    bool isOpen() const;
    const std::string& error() const { return error_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string error_;
};
