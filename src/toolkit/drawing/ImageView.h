#pragma once
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QWidget>

class QPainter;

namespace toolkit {

// Shows an image: stretched to the frame, fitted, filled or centred; with
// cap insets the edges keep their size and only the middle stretches (chat
// bubbles); corners can be rounded and given a border (round head images).
// Paint only paints: scaled copies are made when the image or size changes.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QImage& image, QWidget* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode);
    // Edges in points that keep their size when the image stretches.
    void setCapInsets(const QMargins& insets);
    QMargins capInsets() const { return caps_; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return radius_; }
    void setBorder(double width, const QColor& color);

    // Draws `image` into `bounds` as a view with that mode and corner
    // radius shows it (no cap insets): for views that draw their pictures
    // themselves.
    static void paint(QPainter& painter, const QRectF& bounds, const QImage& image, ContentMode mode, double radius);

    // The image's size in points.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    ContentMode mode_ = ContentMode::ScaleToFill;
    QMargins caps_;
    double radius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_;
};

}  // namespace toolkit
