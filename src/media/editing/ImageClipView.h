#pragma once
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class ImageClipViewDelegate;

// The editor's crop tool: lies over the picture, dims what is outside a
// movable frame, draws the frame with a rule-of-thirds grid, lets one finger
// drag a corner, an edge or the whole frame (never below 60 points a side),
// and cuts the picture to the frame.
class ImageClipView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGrabDistance = 20;
    static constexpr double kMinimumSide = 60;

    ImageClipView(const QRectF& frame, const QImage& picture, QWidget* parent = nullptr);

    // Puts the frame on the picture's fitted rectangle.
    void resetClipRectWithImage(const QImage& picture);
    void setClipRect(const QRectF& rect);
    void setclipEDGE(const QRectF& rect) { setClipRect(rect); }
    QRectF clipRect() const { return clip_; }
    float imageToViewScale() const { return scale_; }

    // The frame as a rectangle of the picture (after the minimum size).
    QRectF getclipRect();
    QImage getClipImageRect(const QRectF& pictureRect) const;
    QImage getClipImage();
    QImage getClipImageForOriginalImage(const QImage& original);

    // Moves the edges by the deltas, then keeps the minimum size.
    void ChangeclipEDGE(float left, float right, float top, float bottom);

    void setDelegate(ImageClipViewDelegate* delegate) { delegate_ = delegate; }
    unsigned transformType() const { return transformType_; }
    void setTransformType(unsigned type) { transformType_ = type; }

    // The touch handling, also reached through the mouse events.
    void touchBegan(const QPointF& point);
    void touchMoved(const QPointF& point);
    void touchEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QRectF clip_;
    float scale_ = 1;
    QPointF previous_;
    ImageClipViewDelegate* delegate_ = nullptr;
    unsigned transformType_ = 0;
};
