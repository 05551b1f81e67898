#pragma once
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"

#include <vector>

// An image view that plays an animated GIF frame by frame on the project's
// clock (a still picture shows as it is). Frames come from a file or bytes;
// what is no picture shows nothing.
class AnimatedImageView : public toolkit::ImageView {
    Q_OBJECT
public:
    explicit AnimatedImageView(QWidget* parent = nullptr);

    // The animated-image loader: every frame of the file at `path`.
    void setImageFile(const QString& path);
    void setImageData(const QByteArray& bytes);
    int frameCount() const { return static_cast<int>(frames_.size()); }
    int currentFrame() const { return current_; }

private:
    void show(int frame);

    std::vector<toolkit::ImageCodec::Frame> frames_;
    int current_ = 0;
};
