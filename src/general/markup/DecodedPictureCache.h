#pragma once
#include <QImage>
#include <QString>
#include <QVector>

#include <cstddef>
#include <memory>

// Pictures of the message text decoded once per file: the frames of an
// animated GIF with their delays, or a still picture as one frame. Kept per
// path (and the file's size and time, so a file written again is decoded
// again) for every label that shows it; the least recently used go when more
// than a few dozen are kept. A file that does not decode is not kept, so a
// picture still downloading is looked at again next time. Main thread.
class DecodedPictureCache {
public:
    struct Frames {
        QVector<QImage> images;  // empty when the file did not decode
        QVector<int> delaysMs;   // one per image; 0 for a still picture
        bool isAnimated() const { return images.size() > 1; }
    };
    using FramesPtr = std::shared_ptr<const Frames>;

    static DecodedPictureCache& shared();

    // The decoded file, from the cache when it is there and unchanged.
    FramesPtr framesForPath(const QString& path);
    // Files decoded so far (how often a file was read and decoded).
    size_t decodeCount() const { return decodes_; }
    void clear();

private:
    struct Entry;
    DecodedPictureCache();
    ~DecodedPictureCache();
    static FramesPtr decode(const QString& path);

    std::unique_ptr<QVector<Entry>> entries_;  // most recently used last
    size_t decodes_ = 0;
};
