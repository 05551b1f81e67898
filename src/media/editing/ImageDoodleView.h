#pragma once
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

// The layer the user draws on, laid over the shown picture: one segment per
// touch move, a 2-point pen in the chosen colour or a 5-point eraser that
// clears only the layer's own strokes. Its bitmap is one pixel per point.
class ImageDoodleView : public QWidget {
    Q_OBJECT
public:
    enum DrawingMode { kIgnore = 0, kPen = 1, kEraser = 2 };

    explicit ImageDoodleView(QWidget* parent = nullptr);

    int drawingMode = kIgnore;
    QColor selectedColor = Qt::black;
    const QImage& viewImage() const { return viewImage_; }
    QImage getDoodleImage() const { return viewImage_; }
    void clean();

    void touchBegan(const QPointF& point);
    void touchMoved(const QPointF& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawSegment();

    QPointF previousPoint_, currentPoint_;
    QImage viewImage_;
};
