/*
 * Keeps the user's strokes in one image the size of the widget: a press records the start, and
 * each move or release draws a segment from the previous point to the new one, which becomes the
 * next start. Pen mode draws in selectedColor, kIgnore draws nothing, and any other mode erases;
 * clean drops the image.
 */
#include "media/editing/ImageDoodleView.h"

#include <QMouseEvent>
#include <QPainter>

ImageDoodleView::ImageDoodleView(QWidget* parent) : QWidget(parent) {
    setObjectName("imageDoodleView");
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageDoodleView::clean() {
    viewImage_ = QImage();
    update();
}

void ImageDoodleView::touchBegan(const QPointF& point) { previousPoint_ = point; }

void ImageDoodleView::touchMoved(const QPointF& point) {
    currentPoint_ = point;
    drawSegment();
}

void ImageDoodleView::drawSegment() {
    if (drawingMode == kIgnore) return;
    const QSize size(width(), height());
    if (size.isEmpty()) return;
    // Each segment redraws the whole layer onto a fresh canvas of the current size, scaling older
    // strokes if the widget was resized.
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!viewImage_.isNull()) painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), viewImage_);
    QPen pen(drawingMode == kPen ? selectedColor : QColor(Qt::transparent));
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(drawingMode == kPen ? 2 : 5);
    // Clear mode turns pixels under the line transparent instead of painting.
    if (drawingMode != kPen) painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(pen);
    painter.drawLine(previousPoint_, currentPoint_);
    painter.end();
    viewImage_ = canvas;
    previousPoint_ = currentPoint_;
    update();
}

void ImageDoodleView::paintEvent(QPaintEvent*) {
    if (viewImage_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect(), viewImage_);
}

void ImageDoodleView::mousePressEvent(QMouseEvent* event) { touchBegan(event->position()); }
void ImageDoodleView::mouseMoveEvent(QMouseEvent* event) { touchMoved(event->position()); }
// Release only adds the last segment; nothing is reset.
void ImageDoodleView::mouseReleaseEvent(QMouseEvent* event) { touchMoved(event->position()); }
