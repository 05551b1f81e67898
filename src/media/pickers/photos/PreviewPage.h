#pragma once
#include <QImage>
#include <QWidget>

namespace toolkit {
class ImageView;
}

// One page of a picker preview: a picture centred unscaled when it is
// smaller than the page, fitted otherwise, zoomable between 1 and 10 (the
// wheel with Ctrl held, as a pinch would).
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPage(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    bool hasImage() const;
    double zoomScale() const { return zoom_; }
    void setZoomScale(double scale);
    toolkit::ImageView* imageView() const { return imageView_; }

signals:
    void didEndZooming();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layoutImage();
    toolkit::ImageView* imageView_;
    double zoom_ = 1;
};
