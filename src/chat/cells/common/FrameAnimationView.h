#pragma once
#include "base/Clock.h"
#include "toolkit/drawing/ImageView.h"

#include <QImage>
#include <QList>

// An image view that steps through a list of pictures, the whole list once
// per `duration` seconds of the project's clock, until stopped; stopped it
// shows its still picture.
class FrameAnimationView : public toolkit::ImageView {
    Q_OBJECT
public:
    explicit FrameAnimationView(QWidget* parent = nullptr);
    ~FrameAnimationView() override;

    void setStillImage(const QImage& image);
    void setAnimationImages(QList<QImage> images, double duration);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != 0; }
    int currentFrame() const { return frame_; }

private:
    void step();

    QImage still_;
    QList<QImage> frames_;
    double duration_ = 1;
    int frame_ = 0;
    base::TimerId timer_ = 0;
};
