#pragma once
#include <QColor>
#include <QWidget>

class QToolButton;

// A colour picker that covers a panel: a hue and saturation wheel, a
// brightness slider, an opacity slider, the old colour's swatch (a tap puts
// it back) beside the selected one. Every change, by the user or by
// setSelectedColor, emits valueChanged.
class ColorPickerView : public QWidget {
    Q_OBJECT
public:
    explicit ColorPickerView(QWidget* parent = nullptr);

    QColor selectedColor() const;
    // Also sets the opacity slider to the colour's alpha; emits valueChanged.
    void setSelectedColor(const QColor& color);
    QColor oldColor() const { return old_; }
    void setOldColor(const QColor& color);
    double alphaValue() const { return alpha_; }
    // The picked point: hue and saturation (0 to 1), brightness (0 to 1).
    void setHsv(double hue, double saturation, double value);

    // The areas the user touches, in the picker's coordinates.
    QRectF wheelRect() const;
    QRectF brightnessRect() const;
    QRectF alphaRect() const;
    QRectF oldSwatchRect() const;
    QRectF newSwatchRect() const;

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Drag { None, Wheel, Brightness, Alpha };
    void dragTo(QPointF point);
    void renderWheel();

    double hue_ = 0;
    double saturation_ = 0;
    double value_ = 1;
    double alpha_ = 1;
    QColor old_ = Qt::white;
    QColor exact_;  // a colour set as it is, until the user moves a control
    Drag drag_ = Drag::None;
    QImage wheel_;
};
