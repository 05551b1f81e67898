#pragma once
#include <QImage>
#include <QString>

#include <optional>

// One inline picture or emoticon of a parsed message: where its placeholder
// character stands and which picture the rich text label puts over it.
struct ImageDescriptor {
    double width = 0;   // shown size in points
    double height = 0;
    // Picture: the cached file, the placeholder's artwork name, or
    // "imageData". Emoticon: the absolute path of its image file.
    QString fileName;
    QString filePath;  // picture: the cached file, or "imageData"
    QString httpUrl;   // picture: its full address, or "imageData"
    int location = 0;  // index of the placeholder in the text (UTF-16 units)
    // The picture itself, when one was found; isGif only beside it.
    std::optional<QImage> receiveImage;
    std::optional<bool> isGif;
    bool emotion = false;

    bool isGifPicture() const { return isGif.value_or(false); }
};
