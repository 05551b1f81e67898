#pragma once
#include <QWidget>

#include <vector>

class QLabel;
class ZRSliderView;
namespace toolkit {
class ImageView;
}

class ZRSliderViewDelegate {
public:
    virtual ~ZRSliderViewDelegate() = default;
    // After the new size has been stored.
    virtual void sliderViewDidChangeSelectedValue(ZRSliderView& slider, int index) = 0;
};

// The font size slider: a track with five ticks for the sizes 16 to 24 (tick
// i: 16 + 2i), a marker on the stored size, and the labels small, standard
// and big. A touch (or a drag) moves the marker to the nearest tick, stores
// that size at once and tells the delegate.
class ZRSliderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTicks = 5;

    explicit ZRSliderView(const QRectF& frame, QWidget* parent = nullptr);

    void setDelegate(ZRSliderViewDelegate* delegate) { delegate_ = delegate; }
    int lastIndex() const { return lastIndex_; }
    // Moves the marker and stores the size; nothing for an index outside 0
    // to 4 or the tick it is on.
    void setIconFlagToIndex(int index);
    // The tick a touch at x selects (the nearest, half-way: the higher), or
    // -1 beyond half a step right of the last one.
    int indexForX(double x) const;
    // The tick a stored size places the marker on: (size - 16) / 2, cut
    // toward zero.
    static int indexForSize(float size);

    toolkit::ImageView* marker() const { return marker_; }
    QRectF trackFrame() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double step() const;
    // The track, ticks, labels and marker for the current size.
    void layoutParts();

    ZRSliderViewDelegate* delegate_ = nullptr;
    int lastIndex_ = 0;
    QWidget* track_;
    std::vector<QWidget*> ticks_;
    double labelFontSize_ = 18;
    toolkit::ImageView* marker_;
    QLabel* minLabel_;
    QLabel* standardLabel_;
    QLabel* maxLabel_;
};
