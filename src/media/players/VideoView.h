#pragma once
#include <QImage>
#include <QPointer>
#include <QVideoSink>
#include <QWidget>

class QVideoSink;
class QVideoFrame;

// The video surface: shows the frames of the player attached to it (its
// "player layer") over its whole bounds, aspect-fit on black, at every size.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);

    // Attaches a player's frames; null detaches.
    void setPlayerLayer(QVideoSink* sink);
    QVideoSink* playerLayer() const { return sink_; }
    QImage currentFrame() const { return frame_; }
    // Fills the bounds, cutting the overflow (a camera preview), instead of fitting.
    void setAspectFill(bool fill) { fill_ = fill; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showFrame(const QVideoFrame& frame);

    QPointer<QVideoSink> sink_;
    QMetaObject::Connection connection_;
    QImage frame_;
    bool fill_ = false;
};
