#pragma once
#include "general/markup/DecodedPictureCache.h"

#include <QImage>
#include <QString>
#include <QWidget>

// Shows a picture file: the frames of an animated GIF in a loop, each for
// its own delay on the project's clock (a test advances the virtual clock to
// step them), or a still file as one frame, scaled to the view. The frames
// come from the decoded-picture cache: a file is decoded once however many
// views show it.
class AnimatedImageView : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedImageView(const QString& path, QWidget* parent = nullptr);
    ~AnimatedImageView() override;

    QString path() const { return path_; }
    bool isAnimated() const { return frameCount() > 1; }
    int frameCount() const { return static_cast<int>(frames_->images.size()); }
    int currentFrame() const { return frame_; }
    QImage currentImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleNext();
    void step();

    QString path_;
    DecodedPictureCache::FramesPtr frames_;
    int frame_ = 0;
};
