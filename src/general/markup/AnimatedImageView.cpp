#include "general/markup/AnimatedImageView.h"

#include "toolkit/core/DelayedCalls.h"

#include <QMovie>
#include <QPainter>

namespace {
// A frame without a delay of its own shows this long, as browsers do.
constexpr int kShortestDelayMs = 20;
constexpr int kDefaultDelayMs = 100;
}  // namespace

AnimatedImageView::AnimatedImageView(const QString& path, QWidget* parent)
    : QWidget(parent), path_(path), movie_(new QMovie(path))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    movie_->setCacheMode(QMovie::CacheAll);
    if (movie_->isValid() && movie_->jumpToFrame(0)) {
        image_ = movie_->currentImage();
        frameCount_ = std::max(1, movie_->frameCount());
    } else {
        image_ = QImage(path);
        frameCount_ = image_.isNull() ? 0 : 1;
    }
    if (frameCount_ > 1) {
        scheduleNext();
    }
}

AnimatedImageView::~AnimatedImageView()
{
    toolkit::DelayedCalls::cancelAll(this);
}

void AnimatedImageView::scheduleNext()
{
    int delay = movie_->nextFrameDelay();
    if (delay <= 0) {
        delay = kDefaultDelayMs;
    }
    delay = std::max(delay, kShortestDelayMs);
    toolkit::DelayedCalls::after(this, delay / 1000.0, [this] { step(); }, "frame");
}

void AnimatedImageView::step()
{
    const int next = (frame_ + 1) % frameCount_;
    if (!movie_->jumpToFrame(next)) {
        return;
    }
    frame_ = next;
    image_ = movie_->currentImage();
    update();
    scheduleNext();
}

void AnimatedImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
}
