#pragma once
#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <cstdint>

// The shape of a chat bubble: a rounded rectangle with a small ear on the
// sender's side (right for own messages, left for received ones), filled
// with the user's bubble colour for that side. The radius follows the chat
// font size read at the last frame change, so a new font size or colour
// shows at the next layout.
//
// The ear reaches past the bubble's frame into the cell's margin. A widget
// cannot draw outside its parent, so when the bubble's owner has a parent
// the shape is drawn by this widget placed in that parent, just below the
// owner; frame() stays in the owner's coordinates.
class ChatBubbleView : public QWidget {
    Q_OBJECT
public:
    explicit ChatBubbleView(QWidget* parent = nullptr);

    uint64_t direction() const { return direction_; }
    // Plain store; the shape follows at the next setFrame.
    void setDirection(uint64_t direction) { direction_ = direction; }

    // The frame in the owner's coordinates (the owner's bounds); reads the
    // chat font size and rebuilds the shape.
    void setFrame(const QRectF& frame);
    QRectF frame() const { return frame_; }
    // Where the owner's top-left corner lies in this widget's parent.
    void setOwnerOrigin(QPointF origin);

    void initMask();
    void removeMask();
    bool hasMask() const { return masked_; }

    // The shape in frame coordinates, its fill colour and the radius used.
    const QPainterPath& outline() const { return outline_; }
    QColor fillColor() const { return fill_; }
    double radius() const { return radius_; }
    double fontSize() const { return fontSize_; }

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    static double radiusFor(double width, double height, double fontSize);
    // Body and ear united, in frame coordinates.
    static QPainterPath outlineFor(double width, double height, double fontSize, uint64_t direction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    uint64_t direction_ = 0;
    QRectF frame_;
    QPointF ownerOrigin_;
    QPainterPath outline_;
    // What the outline was made for.
    QSizeF outlineSize_;
    float outlineFontSize_ = 0;
    uint64_t outlineDirection_ = 0;
    QColor fill_;
    double radius_ = 0;
    float fontSize_ = 0;
    bool masked_ = false;
    bool highlighted_ = false;
};
