#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

// The dotted rule under the login screens' input fields: one stripe per
// colour, top to bottom, each a row of 2-point dashes 7 points apart,
// starting with a dash at x 0, over the width cut down to a whole multiple
// of 7. Transparent between the dashes.
class LineView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDash = 2;
    static constexpr double kGap = 5;

    // initDottedWithFrame: stripes of 0xD3DADA and 0xBFC8C8.
    static LineView* initDottedWithFrame(const QRectF& frame, QWidget* parent = nullptr);

    QList<QColor> arrayColor() const { return arrayColor_; }
    void setArrayColor(const QList<QColor>& colors);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit LineView(QWidget* parent);
    void layOutDashes();

    QList<QColor> arrayColor_;
    QList<QRectF> dashes_;  // one stripe's dashes, at the stripe's top
    double stripe_ = 0;
};
