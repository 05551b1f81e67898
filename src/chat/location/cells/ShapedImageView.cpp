/*
 * Draws a picture clipped to a chat-bubble outline with a tail on one side, or a light grey fill
 * when there is no picture, then strokes the same outline on top. setup() builds the outline from
 * the widget's size and direction_ at the moment it is called. A later resize or setDirection has
 * no effect until setup() runs again, and before the first setup() nothing is painted at all.
 */
#include "chat/location/cells/ShapedImageView.h"

#include "general/categories/UIColorUtility.h"

#include <QPainter>

ShapedImageView::ShapedImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName("imageView");
}

// The tail takes 10 points of the width, so the body is w − 10 wide. For direction 1 the body
// spans 0 to w − 10 and the tail tip reaches w. For direction 0 the body spans 10 to w and the tip
// reaches 0. Any other value keeps L = 10 and draws no tail. In both tailed cases the tail runs
// from y 12 to 22 with its tip at 17.
QPainterPath ShapedImageView::bubblePath(double w, double h, unsigned direction) {
    const double L = direction == 1 ? 0 : 10;
    const double T = 0;
    const double R = L + w - 10;
    QPainterPath path;
    path.moveTo(L + 5, T);
    path.lineTo(R - 5, T);
    path.arcTo(QRectF(R - 10, T, 10, 10), 90, -90);
    if (direction == 1) {
        path.lineTo(R, T + 12);
        path.lineTo(R + 10, T + 17);
        path.lineTo(R, T + 22);
    }
    path.lineTo(R, T + h - 5);
    path.arcTo(QRectF(R - 10, T + h - 10, 10, 10), 0, -90);
    path.lineTo(L + 5, T + h);
    path.arcTo(QRectF(L, T + h - 10, 10, 10), 270, -90);
    if (direction == 0) {
        path.lineTo(L, T + 22);
        path.lineTo(0, T + 17);
        path.lineTo(L, T + 12);
    }
    path.lineTo(L, T + 5);
    path.arcTo(QRectF(L, T, 10, 10), 180, -90);
    path.closeSubpath();
    return path;
}

void ShapedImageView::setup() {
    // The outline is fixed at this size; nothing rebuilds it when the widget is resized.
    outline_ = bubblePath(width(), height(), direction_);
    update();
}

void ShapedImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ShapedImageView::paintEvent(QPaintEvent*) {
    // With no outline yet (setup() not called), the widget stays fully transparent.
    if (outline_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.save();
    p.setClipPath(outline_);
    if (!image_.isNull()) {
        // Aspect fill: the picture covers the shape, centred.
        const QSizeF size = QSizeF(image_.size()) / image_.devicePixelRatio();
        // The larger ratio makes the picture cover both sides. For example, a 200×100 picture in a
        // 100×100 view gives scale max(0.5, 1) = 1, so it is drawn 200×100 at x −50, and the clip
        // cuts off the overflow.
        const double scale = std::max(width() / size.width(), height() / size.height());
        const QSizeF drawn = size * scale;
        p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), image_);
    } else {
        p.fillPath(outline_, QColor(0xE8, 0xE8, 0xE8));
    }
    // The clip is dropped before the border is stroked, so the outer half of the 0.5-point pen is
    // not cut away.
    p.restore();
    p.setPen(QPen(UIColorUtility::zarvoIconNomalColor(), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline_);
}
