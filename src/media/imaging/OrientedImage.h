#pragma once
#include <QImage>
#include <QSize>

// The orientations a photo's bitmap can carry, numbered as the camera and the
// editor name them: how the bitmap must be turned to be shown upright.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

// A bitmap with its orientation tag: what a capture or a decoded camera file
// hands over before it is turned upright.
struct OrientedImage {
    QImage bitmap;
    ImageOrientation orientation = ImageOrientation::Up;

    bool isNull() const { return bitmap.isNull(); }
    // The size as displayed: width and height swap for the quarter turns.
    QSize displayedSize() const;
    static bool isQuarterTurn(ImageOrientation orientation);
};
