#pragma once
#include <QImage>

class MenuImageView;
class ResizableImage;

// Bubble pictures of the cells that draw their bubble from an image instead
// of the bubble shape: stretched from caps at the left and top (one point
// of the picture in between stretches), or from its middle.
class BubblePicture {
public:
    BubblePicture() = delete;

    static void setStretched(MenuImageView* bubble, const QImage& image, int leftCap, int topCap);
    static void setStretched(MenuImageView* bubble, const ResizableImage& image);
    static void setStretchedFromMiddle(MenuImageView* bubble, const QImage& image);
};
