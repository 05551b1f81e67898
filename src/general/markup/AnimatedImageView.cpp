/*
 * Plays a picture's frames, taken from the shared decoded-picture cache for the given path. It
 * shows one frame at a time and uses delayed calls to move to the next. Each step wraps the frame
 * index and schedules the following frame from that frame's delay. The view ignores the mouse, and
 * destroying it cancels its pending calls.
 */
#include "general/markup/AnimatedImageView.h"

#include "toolkit/core/DelayedCalls.h"

#include <QPainter>

#include <algorithm>

namespace {
// A frame without a delay of its own shows this long, as browsers do.
constexpr int kShortestDelayMs = 20;
constexpr int kDefaultDelayMs = 100;
}  // namespace

AnimatedImageView::AnimatedImageView(const QString& path, QWidget* parent)
    : QWidget(parent), path_(path), frames_(DecodedPictureCache::shared().framesForPath(path))
{
    // Mouse events pass through to whatever lies underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (isAnimated()) {
        // A still picture schedules nothing and just paints its single frame.
        scheduleNext();
    }
}

AnimatedImageView::~AnimatedImageView()
{
    // Pending step() calls capture this, so they must be cancelled before the view goes away.
    toolkit::DelayedCalls::cancelAll(this);
}

QImage AnimatedImageView::currentImage() const
{
    return frames_->images.isEmpty() ? QImage() : frames_->images[frame_];
}

void AnimatedImageView::scheduleNext()
{
    int delay = frames_->delaysMs[frame_];
    // Example: a delay of 0 becomes 100 ms, 10 becomes 20 ms, and 150 stays 150 ms.
    if (delay <= 0) {
        delay = kDefaultDelayMs;
    }
    delay = std::max(delay, kShortestDelayMs);
    toolkit::DelayedCalls::after(this, delay / 1000.0, [this] { step(); }, "frame");
}

void AnimatedImageView::step()
{
    // The frame index wraps to 0 after the last frame, so the animation loops forever.
    frame_ = (frame_ + 1) % frameCount();
    update();
    scheduleNext();
}

void AnimatedImageView::paintEvent(QPaintEvent*)
{
    const QImage image = currentImage();
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame is stretched to fill the whole widget.
    painter.drawImage(rect(), image);
}
