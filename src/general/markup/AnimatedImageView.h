#pragma once
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QMovie;

// Shows a picture file: the frames of an animated GIF in a loop, each for
// its own delay on the project's clock (a test advances the virtual clock to
// step them), or a still file as one frame, scaled to the view.
class AnimatedImageView : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedImageView(const QString& path, QWidget* parent = nullptr);
    ~AnimatedImageView() override;

    QString path() const { return path_; }
    bool isAnimated() const { return frameCount_ > 1; }
    int frameCount() const { return frameCount_; }
    int currentFrame() const { return frame_; }
    QImage currentImage() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleNext();
    void step();

    QString path_;
    std::unique_ptr<QMovie> movie_;
    QImage image_;
    int frameCount_ = 0;
    int frame_ = 0;
};
