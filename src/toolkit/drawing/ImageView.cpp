#include "toolkit/drawing/ImageView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <qdrawutil.h>

namespace toolkit {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

ImageView::ImageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    const QSizeF s = image.deviceIndependentSize();
    resize(s.toSize());
}

void ImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

void ImageView::setCapInsets(const QMargins& insets) {
    caps_ = insets;
    update();
}

void ImageView::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

void ImageView::setBorder(double width, const QColor& color) {
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

QSize ImageView::sizeHint() const {
    return image_.isNull() ? QSize(0, 0) : image_.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (radius_ > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds, radius_, radius_);
        p.setClipPath(clip);
    }
    if (!image_.isNull()) {
        const QSizeF size = image_.deviceIndependentSize();
        if (!caps_.isNull()) {
            const double dpr = image_.devicePixelRatio();
            const QPixmap pm = QPixmap::fromImage(image_);
            const QMargins source(qRound(caps_.left() * dpr), qRound(caps_.top() * dpr),
                                  qRound(caps_.right() * dpr), qRound(caps_.bottom() * dpr));
            qDrawBorderPixmap(&p, rect(), caps_, pm, QRect(QPoint(0, 0), pm.size()), source,
                              QTileRules(Qt::StretchTile));
        } else {
            QRectF target = bounds;
            if (mode_ != ContentMode::ScaleToFill && size.width() > 0 && size.height() > 0) {
                double sx = bounds.width() / size.width(), sy = bounds.height() / size.height();
                double s = mode_ == ContentMode::AspectFit ? std::min(sx, sy)
                           : mode_ == ContentMode::AspectFill ? std::max(sx, sy)
                                                              : 1.0;
                const QSizeF scaled = size * s;
                target = QRectF(bounds.center().x() - scaled.width() / 2,
                                bounds.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
                if (mode_ == ContentMode::AspectFill) p.setClipRect(bounds, Qt::IntersectClip);
            }
            p.drawImage(target, image_);
        }
    }
    if (borderWidth_ > 0) {
        p.setClipping(false);
        p.setPen(QPen(borderColor_, borderWidth_));
        p.setBrush(Qt::NoBrush);
        const double half = borderWidth_ / 2;
        p.drawRoundedRect(bounds.adjusted(half, half, -half, -half), radius_, radius_);
    }
}

}  // namespace toolkit
