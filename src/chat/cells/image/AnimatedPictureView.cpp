/*
 * An image view that shows a list of decoded frames and steps through them with delayed calls.
 * `setPicture` and `setImageURL` both end in `showFrames`, which cancels any pending step before
 * swapping the frames. `setImageURL` first tries the resource cache, then downloads and caches.
 * The downloaded result is applied only while the view still holds that address. `nextFrame`
 * reschedules itself using each frame's own delay.
 */
#include "chat/cells/image/AnimatedPictureView.h"

#include "general/controls/NSURLConnBlock.h"
#include "im/KX_DataController.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/drawing/ImageCodec.h"

#include <QPointer>

namespace {
// A GIF frame without a delay of its own stands this long.
constexpr double kDefaultFrameDelay = 0.1;
}  // namespace

AnimatedPictureView::AnimatedPictureView(QWidget* parent) : toolkit::ImageView(parent) {}

AnimatedPictureView::~AnimatedPictureView() { stopFrames(); }

std::vector<AnimatedPictureView::Frame> AnimatedPictureView::decode(const std::string& bytes) {
    std::vector<Frame> frames;
    // Empty bytes, and the cache's no-resource marker, yield no frames.
    if (bytes.empty() || bytes == KX_DataController::noResourceMarker()) return frames;
    for (const auto& f : toolkit::ImageCodec::decodeFrames(QByteArray::fromStdString(bytes))) {
        if (f.image.isNull()) continue;
        // Frames that decode to a null image are dropped, and a delay of zero or less becomes the
        // default delay.
        frames.push_back({f.image, f.delay > 0 ? f.delay : kDefaultFrameDelay});
    }
    return frames;
}

void AnimatedPictureView::setPicture(const QImage& picture) {
    url_.clear();
    if (picture.isNull()) {
        showFrames({});
        return;
    }
    showFrames({{picture, 0}});
}

void AnimatedPictureView::setImageURL(const QString& url) {
    url_ = url;
    showFrames({});
    if (url.isEmpty()) return;
    const std::string key = url.toStdString();
    if (auto cached = KX_DataController::getInstance().getResourceData(key)) {
        std::vector<Frame> frames = decode(*cached);
        // A cached marker is shown as the placeholder without fetching again. Cached bytes that
        // fail to decode fall through to a new download.
        if (!frames.empty() || *cached == KX_DataController::noResourceMarker()) {
            showFrames(std::move(frames));
            return;
        }
    }
    // The `QPointer` lets the callback detect that the view was destroyed in the meantime.
    QPointer<AnimatedPictureView> self(this);
    NSURLConnBlock::requestImageWithUrlStr(key, [self, url, key](const std::optional<base::Value>& result) {
        std::optional<std::string> bytes;
        if (result && result->contains("ResultData")) {
            const base::Bytes& data = result->at("ResultData").get_binary();
            bytes.emplace(data.begin(), data.end());
        }
        std::vector<Frame> frames = bytes ? decode(*bytes) : std::vector<Frame>{};
        // Decodable bytes are cached under the address. Bytes that decode to nothing are added
        // with no data, and a failed request adds nothing.
        if (!frames.empty())
            KX_DataController::getInstance().saveResourceWithFileName(key, *bytes);
        else if (bytes)
            KX_DataController::getInstance().addResource(std::nullopt, key);
        // A view that is destroyed, or reused for another address, ignores the late result.
        if (!self || self->url_ != url) return;
        self->showFrames(std::move(frames));
    });
}

void AnimatedPictureView::showFrames(std::vector<Frame> frames) {
    // Cancelling first ensures a step scheduled for the old frames never indexes the new ones.
    stopFrames();
    frames_ = std::move(frames);
    hasPicture_ = !frames_.empty();
    frame_ = 0;
    setImage(hasPicture_ ? frames_.front().image : defaultImage_);
    if (frames_.size() > 1)
        timer_ = toolkit::DelayedCalls::after(this, frames_.front().delay, [this] { nextFrame(); });
}

void AnimatedPictureView::stopFrames() {
    if (timer_) toolkit::DelayedCalls::cancel(timer_);
    timer_ = 0;
}

void AnimatedPictureView::nextFrame() {
    timer_ = 0;
    // With fewer than two frames there is nothing to cycle, and no further step is scheduled.
    if (frames_.size() < 2) return;
    // Wraps around: with 3 frames, index 2 goes back to 0.
    frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    setImage(frames_[frame_].image);
    timer_ = toolkit::DelayedCalls::after(this, frames_[frame_].delay, [this] { nextFrame(); });
}
