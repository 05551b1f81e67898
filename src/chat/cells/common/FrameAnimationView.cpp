/*
 * An image view that plays frames on a repeating delayed call and falls back to its still picture.
 * startAnimating schedules step, step advances the frame and wraps it around, and stopAnimating
 * cancels the call and restores the still.
 */
#include "chat/cells/common/FrameAnimationView.h"

#include "toolkit/core/DelayedCalls.h"

FrameAnimationView::FrameAnimationView(QWidget* parent) : toolkit::ImageView(parent) {}

// Cancels the repeating call so it never steps a destroyed view.
FrameAnimationView::~FrameAnimationView() { stopAnimating(); }

void FrameAnimationView::setStillImage(const QImage& image) {
    still_ = image;
    if (!isAnimating()) setImage(image);
}

void FrameAnimationView::setAnimationImages(QList<QImage> images, double duration) {
    frames_ = std::move(images);
    // A zero or negative duration becomes 1 second. A running animation keeps its old interval
    // until it is restarted.
    duration_ = duration > 0 ? duration : 1;
}

void FrameAnimationView::startAnimating() {
    if (isAnimating() || frames_.isEmpty()) return;
    frame_ = 0;
    setImage(frames_.front());
    // The interval is the duration split over the frames: 4 frames over 2 seconds step every 0.5
    // seconds.
    timer_ = toolkit::DelayedCalls::every(this, duration_ / frames_.size(), [this] { step(); });
}

void FrameAnimationView::stopAnimating() {
    if (timer_) toolkit::DelayedCalls::cancel(timer_);
    timer_ = 0;
    frame_ = 0;
    // Runs even when nothing is animating, so it also resets the view to the still picture.
    setImage(still_);
}

void FrameAnimationView::step() {
    if (frames_.isEmpty()) return;
    frame_ = (frame_ + 1) % frames_.size();
    setImage(frames_[frame_]);
}
