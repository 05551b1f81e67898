/*
 * Decodes every frame up front. `show` then sets the current frame and schedules the next through
 * a delayed call tagged "frame", so the animation loops by rescheduling itself.
 */
#include "general/controls/AnimatedImageView.h"

#include "toolkit/core/DelayedCalls.h"

#include <QFile>

AnimatedImageView::AnimatedImageView(QWidget* parent) : toolkit::ImageView(parent) {}

void AnimatedImageView::setImageFile(const QString& path) {
    QFile file(path);
    // An unreadable file becomes empty bytes, which decode to no frames and show a null image.
    setImageData(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

void AnimatedImageView::setImageData(const QByteArray& bytes) {
    // Cancelling first stops a pending call of the previous animation from indexing the new frame
    // list.
    toolkit::DelayedCalls::cancel(this, "frame");
    frames_ = toolkit::ImageCodec::decodeFrames(bytes);
    if (frames_.empty()) {
        setImage(QImage());
        return;
    }
    show(0);
}

void AnimatedImageView::show(int frame) {
    current_ = frame;
    setImage(frames_[static_cast<size_t>(frame)].image);
    if (frames_.size() < 2) return;
    // Browsers treat a delay below 20 ms as 100 ms; so does this.
    const double delay = frames_[static_cast<size_t>(frame)].delay;
    toolkit::DelayedCalls::after(
        this, delay < 0.02 ? 0.1 : delay, [this] { show((current_ + 1) % frameCount()); }, "frame");
}
