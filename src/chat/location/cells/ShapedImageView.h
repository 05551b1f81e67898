#pragma once
#include <QImage>
#include <QPainterPath>
#include <QWidget>

// A picture cut into the shape of a chat bubble: a rounded body with a
// tail, on the left for received messages (direction 0) and on the right
// for own ones (direction 1), drawn with a thin border. setup() makes the
// outline for the current size and direction; the picture fills the shape
// (aspect fill) and is clipped to it.
class ShapedImageView : public QWidget {
    Q_OBJECT
public:
    explicit ShapedImageView(QWidget* parent = nullptr);

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    // Makes the outline for the bounds and direction now (both paths: the
    // mask and the border).
    void setup();
    void setImage(const QImage& image);
    QImage image() const { return image_; }
    const QPainterPath& outline() const { return outline_; }

    // The outline of a w × h bubble with its tail on that side.
    static QPainterPath bubblePath(double w, double h, unsigned direction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned direction_ = 0;
    QImage image_;
    QPainterPath outline_;
};
