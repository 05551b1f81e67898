#pragma once
#include <QImage>
#include <QWidget>

// The players' progress slider: a 2-point track from 0 to 1 with a thumb
// image, the played part in one look and the rest in another. Dragging or
// tapping sets the value and reports it.
class ProgressSlider : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSlider(QWidget* parent = nullptr);

    double value() const { return value_; }
    // Sets the value without reporting it (animated is accepted and not drawn).
    void setValue(double value, bool animated = false);
    bool lastChangeAnimated() const { return animated_; }
    void setThumbImage(const QImage& image);
    void setMinimumTrackImage(const QImage& image) { minimumTrack_ = image; update(); }
    void setMaximumTrackImage(const QImage& image) { maximumTrack_ = image; update(); }
    // As a finger would move the thumb to `value`.
    void slideTo(double value);

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double valueAt(double x) const;

    double value_ = 0;
    bool animated_ = false;
    QImage thumb_, minimumTrack_, maximumTrack_;
};
