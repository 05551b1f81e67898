/*
 * Paints a QImage into the widget in one of four content modes, or as a picture whose cap insets
 * keep their size, then strokes an optional rounded border over it. Each setter stores its value
 * and schedules a repaint, and all drawing happens in paintEvent. Without cap insets, paintEvent
 * goes through the static paint, so views that call paint themselves draw the same way. Sizes in
 * points come from the image's device pixel ratio.
 */
#include "toolkit/drawing/ImageView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <qdrawutil.h>

#include <algorithm>

namespace toolkit {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

ImageView::ImageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    // The device-independent size divides pixels by the ratio, so a 96 x 96 image at ratio 2 sizes
    // the view 48 x 48.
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

namespace {

void clipToCorners(QPainter& p, const QRectF& bounds, double radius) {
    if (radius <= 0) return;
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);
    p.setClipPath(clip, Qt::IntersectClip);
}

}  // namespace

void ImageView::paint(QPainter& p, const QRectF& bounds, const QImage& image, ContentMode mode, double radius) {
    // save and restore keep the clips and hints set here from leaking into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    clipToCorners(p, bounds, radius);
    const QSizeF size = image.deviceIndependentSize();
    QRectF target = bounds;
    // ScaleToFill, and images with no area, draw straight into bounds.
    if (mode != ContentMode::ScaleToFill && size.width() > 0 && size.height() > 0) {
        double sx = bounds.width() / size.width(), sy = bounds.height() / size.height();
        // For example, 100 x 50 bounds and a 50 x 50 image give sx 2 and sy 1. AspectFit uses 1
        // (50 x 50, centred), AspectFill uses 2 (100 x 100, with top and bottom cut), and Center
        // keeps 50 x 50.
        double s = mode == ContentMode::AspectFit ? std::min(sx, sy) : mode == ContentMode::AspectFill ? std::max(sx, sy) : 1.0;
        const QSizeF scaled = size * s;
        target = QRectF(bounds.center().x() - scaled.width() / 2, bounds.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
        // The clip to bounds intersects with any rounded clip already set, cutting the overflow of
        // the filled image.
        if (mode == ContentMode::AspectFill) p.setClipRect(bounds, Qt::IntersectClip);
    }
    p.drawImage(target, image);
    p.restore();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF bounds = rect();
    if (!image_.isNull()) {
        // Non-zero cap insets take precedence, and the content mode is then ignored.
        if (!caps_.isNull()) {
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::Antialiasing);
            clipToCorners(p, bounds, radius_);
            const double dpr = image_.devicePixelRatio();
            const QPixmap pm = QPixmap::fromImage(image_);
            // Insets are in points but the pixmap is in pixels, so insets of 10 on a ratio-2 image
            // cut 20 pixels from the source.
            const QMargins source(qRound(caps_.left() * dpr), qRound(caps_.top() * dpr),
                                  qRound(caps_.right() * dpr), qRound(caps_.bottom() * dpr));
            // StretchTile stretches the edges and middle between the caps, while the corners keep
            // their size.
            qDrawBorderPixmap(&p, rect(), caps_, pm, QRect(QPoint(0, 0), pm.size()), source,
                              QTileRules(Qt::StretchTile));
            p.restore();
        } else {
            paint(p, bounds, image_, mode_, radius_);
        }
    }
    // The border is drawn after the image's save and restore, so it lies on top and the rounded
    // clip does not cut it.
    if (borderWidth_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(borderColor_, borderWidth_));
        p.setBrush(Qt::NoBrush);
        // A pen straddles its path, so insetting by half its width keeps the whole stroke inside;
        // a width of 2 insets by 1.
        const double half = borderWidth_ / 2;
        p.drawRoundedRect(bounds.adjusted(half, half, -half, -half), radius_, radius_);
    }
}

}  // namespace toolkit
