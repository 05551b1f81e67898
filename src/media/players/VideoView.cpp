/*
 * Shows the frames of a video sink. Each frame the sink reports is converted to an image and kept,
 * and paintEvent letterboxes that image on black, or fills the view when fill_ is set. Switching
 * sinks drops the old connection and the last frame.
 */
#include "media/players/VideoView.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setObjectName("contentView");
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoView::setPlayerLayer(QVideoSink* sink) {
    if (connection_) disconnect(connection_);
    sink_ = sink;
    // Clearing the frame keeps the previous sink's picture from showing for the new sink.
    frame_ = QImage();
    if (sink) {
        connection_ = connect(sink, &QVideoSink::videoFrameChanged, this, &VideoView::showFrame);
        // The frame the sink already holds shows at once.
        if (sink->videoFrame().isValid()) showFrame(sink->videoFrame());
    }
    update();
}

void VideoView::showFrame(const QVideoFrame& frame) {
    const QImage image = frame.toImage();
    // A frame that converts to no image is ignored, so the last good image stays on screen.
    if (image.isNull()) return;
    frame_ = image;
    update();
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted =
        QSizeF(frame_.size()).scaled(size(), fill_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, frame_);
}
