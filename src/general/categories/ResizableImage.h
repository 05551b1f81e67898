#pragma once
#include <QImage>
#include <QRectF>

class QPainter;

// Insets in points, in the order top, left, bottom, right.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

// An image that stretches to any size: its corners, cut off by the cap
// insets, are drawn as they are; its edges stretch along one axis and its
// middle along both.
class ResizableImage {
public:
    ResizableImage() = default;
    ResizableImage(QImage image, EdgeInsets capInsets);

    bool isNull() const { return image_.isNull(); }
    const QImage& image() const { return image_; }
    const EdgeInsets& capInsets() const { return capInsets_; }
    // The natural size in points.
    QSizeF size() const;

    // Fills `rect` (points) with the image.
    void drawInRect(QPainter& painter, const QRectF& rect) const;

private:
    QImage image_;
    EdgeInsets capInsets_;
};
