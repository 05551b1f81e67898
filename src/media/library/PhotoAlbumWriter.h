#pragma once
#include <QImage>

#include <string>

// Saving into the photos library (the saved-photos album of a desktop): the
// file goes into the library's folder under a name of its own, so the
// library's watcher shows it like any other.
class PhotoAlbumWriter {
public:
    // True when the video was copied in; a missing file fails.
    static bool saveVideo(const std::string& path);
    // True when the picture was written as a JPEG.
    static bool saveImage(const QImage& image);
    // Where the next save goes: the folder and a free name of that extension.
    static std::string freePath(const std::string& extension);
};
