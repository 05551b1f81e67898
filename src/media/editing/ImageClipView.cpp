/*
 * Keeps a crop frame in view coordinates over a picture fitted into the widget and maps it back to
 * picture pixels. resetClipRectWithImage fits the frame and records pixels per view point in
 * scale_; drags resize or move the frame through ChangeclipEDGE, which keeps the minimum side;
 * getclipRect converts the frame to pixels and the cut functions copy that area. The delegate
 * hears of the frame when a drag ends.
 */
#include "media/editing/ImageClipView.h"

#include "media/editing/ImageClipViewDelegate.h"

#include "toolkit/core/Frame.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ImageClipView::ImageClipView(const QRectF& frame, const QImage& picture, QWidget* parent) : QWidget(parent) {
    setObjectName("imageClipView");
    setAttribute(Qt::WA_TranslucentBackground);
    toolkit::setFrame(this, frame);
    resetClipRectWithImage(picture);
}

void ImageClipView::resetClipRectWithImage(const QImage& picture) {
    picture_ = picture;
    const double vw = width(), vh = height();
    const double iw = picture.width(), ih = picture.height();
    // An empty picture or view leaves the frame on the whole view at scale 1.
    if (iw <= 0 || ih <= 0 || vw <= 0 || vh <= 0) {
        clip_ = QRectF(0, 0, vw, vh);
        scale_ = 1;
        update();
        return;
    }
    // A 600 x 300 picture in a 300 x 200 view is wider than the view, so s = 0.5, the frame is 300
    // x 150 at (0, 25), and scale_ is 2.
    const float s = (iw / ih > vw / vh) ? static_cast<float>(vw / iw) : static_cast<float>(vh / ih);
    clip_ = QRectF((vw - s * iw) / 2, (vh - s * ih) / 2, s * iw, s * ih);
    scale_ = static_cast<float>(iw / clip_.width());
    update();
}

void ImageClipView::setClipRect(const QRectF& rect) {
    clip_ = rect;
    update();
}

void ImageClipView::ChangeclipEDGE(float left, float right, float top, float bottom) {
    double x = clip_.x() + left;
    double y = clip_.y() + top;
    double w = clip_.width() + (right - left);
    double h = clip_.height() + (bottom - top);
    // A frame shrunk below the minimum grows back; if its left or top edge moved in, that edge is
    // pushed back so the opposite one stays put: x 10, width 70, left +20 gives x 30, width 50,
    // then x 20, width 60.
    if (w < kMinimumSide) {
        if (left > 0) x -= (kMinimumSide - w);
        w = kMinimumSide;
    }
    if (h < kMinimumSide) {
        if (top > 0) y -= (kMinimumSide - h);
        h = kMinimumSide;
    }
    clip_ = QRectF(x, y, w, h);
}

QRectF ImageClipView::getclipRect() {
    ChangeclipEDGE(0, 0, 0, 0);
    update();
    const double k = scale_;
    const double vw = width(), vh = height();
    // ox and oy are the fitted picture's top-left; in the example they are 0 and 25, so the fitted
    // frame maps to 0, 0, 600, 300.
    const double ox = (vw - picture_.width() / k) / 2;
    const double oy = (vh - picture_.height() / k) / 2;
    return QRectF(k * (clip_.x() - ox), k * (clip_.y() - oy), k * clip_.width(), k * clip_.height());
}

QImage ImageClipView::getClipImageRect(const QRectF& pictureRect) const {
    const QRect bounds(QPoint(0, 0), picture_.size());
    // Rounded outward to whole pixels and clipped to the picture; a cut outside it gives a null
    // image.
    const QRect cut = pictureRect.toAlignedRect().intersected(bounds);
    if (cut.isEmpty()) return {};
    return picture_.copy(cut);
}

QImage ImageClipView::getClipImage() { return getClipImageRect(getclipRect()); }

QImage ImageClipView::getClipImageForOriginalImage(const QImage& original) {
    // The pixel rectangle is applied to original's own grid and clipped to its size.
    const QRect cut = getclipRect().toAlignedRect().intersected(QRect(QPoint(0, 0), original.size()));
    if (cut.isEmpty()) return {};
    return original.copy(cut);
}

void ImageClipView::touchBegan(const QPointF& point) { previous_ = point; }

void ImageClipView::touchMoved(const QPointF& point) {
    const QPointF p = previous_;
    const QRectF c = clip_;
    const double dx = point.x() - p.x();
    const double dy = point.y() - p.y();
    // Grab tests use the previous point and count as near within 20 points of an edge.
    auto near = [](double a, double b) { return std::fabs(a - b) < kGrabDistance; };
    const bool nearLeft = near(p.x(), c.x());
    const bool nearRight = near(p.x(), c.x() + c.width());
    const bool nearTop = near(p.y(), c.y());
    const bool nearBottom = near(p.y(), c.y() + c.height());
    const bool withinY = c.y() < p.y() && p.y() < c.y() + c.height();
    const bool withinX = c.x() < p.x() && p.x() < c.x() + c.width();

    float l = 0, r = 0, t = 0, b = 0;
    bool handled = true;
    // Near a side and the top or bottom is a corner and moves both edges; near a side alone, it
    // moves that side if within the frame's height. On a narrow frame near both sides, left wins.
    if (nearLeft || nearRight) {
        float& side = nearLeft ? l : r;
        if (nearTop) side = dx, t = dy;
        else if (nearBottom) side = dx, b = dy;
        else if (withinY) side = dx;
    } else if (nearTop) {
        if (withinX) t = dy;
    } else if (nearBottom) {
        if (withinX) b = dy;
    } else if (withinX && withinY) {
        double x = c.x() + dx;
        double y = c.y() + dy;
        if (x < 0) x = 0;
        else if (x > width() - c.width()) x = width() - c.width();
        if (y < 0) y = 0;
        else if (y > height() - c.height()) y = height() - c.height();
        clip_.moveTo(x, y);
    } else {
        handled = false;  // away from the frame: the move is ignored
    }
    // An ignored move keeps previous_, so later moves are measured from the last handled point.
    if (!handled) return;
    ChangeclipEDGE(l, r, t, b);
    update();
    previous_ = point;
}

void ImageClipView::touchEnded() {
    previous_ = QPointF(0, 0);
    update();
    if (delegate_) delegate_->imageClipViewDidChangedByClipRect(*this, clip_);
}

void ImageClipView::mousePressEvent(QMouseEvent* event) { touchBegan(event->position()); }
void ImageClipView::mouseMoveEvent(QMouseEvent* event) { touchMoved(event->position()); }
void ImageClipView::mouseReleaseEvent(QMouseEvent* event) {
    // The release point is applied as a final move before the drag ends.
    touchMoved(event->position());
    touchEnded();
}

void ImageClipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const QRectF c = clip_;
    const QColor dim(0, 0, 0, static_cast<int>(0.6 * 255));
    // Four bands dim everything outside the frame: full width above and below, and beside it at
    // its height, overlapping slightly.
    painter.fillRect(QRectF(0, 0, W, c.y()), dim);
    painter.fillRect(QRectF(0, c.y() - 0.2, c.x(), c.height()), dim);
    painter.fillRect(QRectF(c.x() + c.width(), c.y() - 0.2, W - c.x() - c.width(), c.height()), dim);
    painter.fillRect(QRectF(0, c.y() + c.height(), W, H - c.y() - c.height() + 0.1), dim);
    QPen pen(QColor(255, 255, 255, static_cast<int>(0.8 * 255)));
    pen.setWidthF(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(c);
    for (int i = 1; i <= 2; ++i) {
        const double x = c.x() + i * c.width() / 3;
        const double y = c.y() + i * c.height() / 3;
        painter.drawLine(QPointF(x, c.y()), QPointF(x, c.y() + c.height()));
        painter.drawLine(QPointF(c.x(), y), QPointF(c.x() + c.width(), y));
    }
}
