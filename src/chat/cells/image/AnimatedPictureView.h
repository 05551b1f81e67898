#pragma once
#include "base/Clock.h"
#include "toolkit/drawing/ImageView.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

// The picture of an image message: the placeholder at once, then the
// picture at an address, from the resource cache when it holds it, else
// downloaded once into the cache. Qt's image readers decode it (JPEG, PNG,
// WebP where the plug-in is installed, GIF); a GIF with several frames runs
// through its frames on the project's clock for as long as it is shown. A
// late download changes the view only while its address is still the
// view's current one.
class AnimatedPictureView : public toolkit::ImageView {
    Q_OBJECT
public:
    explicit AnimatedPictureView(QWidget* parent = nullptr);
    ~AnimatedPictureView() override;

    void setDefaultImage(const QImage& image) { defaultImage_ = image; }
    // Shows the address's picture; an empty address shows the placeholder.
    void setImageURL(const QString& url);
    // Shows a picture (a null one: the placeholder).
    void setPicture(const QImage& picture);
    QString imageURL() const { return url_; }
    // A picture (not the placeholder) is shown.
    bool hasPicture() const { return hasPicture_; }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    int currentFrame() const { return frame_; }

    // Frames of picture bytes (several for an animated GIF); none when the
    // bytes are no picture.
    struct Frame {
        QImage image;
        double delay = 0;
    };
    static std::vector<Frame> decode(const std::string& bytes);

private:
    void showFrames(std::vector<Frame> frames);
    void stopFrames();
    void nextFrame();

    QString url_;
    QImage defaultImage_;
    bool hasPicture_ = false;
    std::vector<Frame> frames_;
    int frame_ = 0;
    base::TimerId timer_ = 0;
};
