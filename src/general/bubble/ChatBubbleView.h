#pragma once
#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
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
// cannot draw outside its parent, so the shape is drawn by its host: the
// owner's parent (or the owner itself when it has none), at the start of
// the host's paint, below the host's children. No widget of its own: a
// shown row costs no extra widget to show, move and paint. frame() stays
// in the owner's coordinates.
class ChatBubbleView : public QObject {
    Q_OBJECT
public:
    // Owned by (and deleted with) owner.
    explicit ChatBubbleView(QObject* owner = nullptr);

    uint64_t direction() const { return direction_; }
    // Plain store; the shape follows at the next setFrame.
    void setDirection(uint64_t direction) { direction_ = direction; }

    // The frame in the owner's coordinates (the owner's bounds); reads the
    // chat font size and rebuilds the shape.
    void setFrame(const QRectF& frame);
    QRectF frame() const { return frame_; }
    // The widget that draws the shape.
    void setHost(QWidget* host);
    QWidget* host() const { return host_; }
    // Where the owner's top-left corner lies in the host.
    void setOwnerOrigin(QPointF origin);
    // The part of the host the shape may cover: the frame and the ear's room.
    QRectF area() const { return area_; }
    void setVisible(bool visible);
    void hide() { setVisible(false); }
    // Drawn: shown, and its host on screen.
    bool isVisible() const;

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

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void paint();
    void repaint(const QRectF& area);

    QPointer<QWidget> host_;
    QRectF area_;
    bool visible_ = true;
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
