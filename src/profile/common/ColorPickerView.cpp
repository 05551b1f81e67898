/*
 * Draws and edits a colour as hue, saturation, value and alpha, plus an optional exact colour
 * shown as given until the user moves the wheel or the brightness bar. Every layout rect derives
 * from the widget size and the wheel rect, and painting and mouse hit-testing both use them, so
 * moving a rect moves its drawing and its touch area together. The wheel is rendered into an image
 * on each resize; paintEvent draws that image, the marker, the swatches and two bars. A press
 * picks which control a drag drives, and dragTo turns each position into values and emits
 * valueChanged.
 */
#include "profile/common/ColorPickerView.h"

#include "toolkit/core/Fonts.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fills rect with 6 px cells, white or grey by the parity of column plus row; the cell at column
// 1, row 0 is grey. The clip keeps the last partial cells inside.
void drawChecks(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setClipRect(rect);
    const double cell = 6;
    for (double y = rect.top(); y < rect.bottom(); y += cell)
        for (double x = rect.left(); x < rect.right(); x += cell) {
            const bool dark = static_cast<int>((x - rect.left()) / cell + (y - rect.top()) / cell) % 2;
            p.fillRect(QRectF(x, y, cell, cell), dark ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
        }
    p.restore();
}

}  // namespace

ColorPickerView::ColorPickerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorPicker"));
    // paintEvent starts by filling the whole widget with white, which this attribute relies on.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF ColorPickerView::wheelRect() const
{
    // The wheel is square: 40% of the width, but leaving 70 px of height, and never negative. A
    // 300 by 200 picker gets min(130, 120) = 120, so the wheel spans x 15 to 135.
    const double side = std::max(0.0, std::min(height() - 70.0, width() * 0.4));
    return {15, 10, side, side};
}

QRectF ColorPickerView::oldSwatchRect() const
{
    const QRectF wheel = wheelRect();
    // In the 300 by 200 example the old swatch starts 20 px right of the wheel, at x 155, and the
    // new swatch follows at x 199.
    return {wheel.right() + 20, 10, 44, 30};
}

QRectF ColorPickerView::newSwatchRect() const
{
    const QRectF old = oldSwatchRect();
    return {old.right(), 10, 44, 30};
}

QRectF ColorPickerView::brightnessRect() const
{
    const QRectF wheel = wheelRect();
    // Fills the space right of the wheel, less a 15 px margin at the edge: 300 − 135 − 35 = 130 px
    // wide in the example.
    return {wheel.right() + 20, 62, width() - wheel.right() - 35, 22};
}

QRectF ColorPickerView::alphaRect() const
{
    const QRectF bright = brightnessRect();
    // Sits 22 px below the brightness bar, leaving room for its caption.
    return {bright.left(), bright.bottom() + 22, bright.width(), 22};
}

QColor ColorPickerView::selectedColor() const
{
    // An exact colour keeps its own RGB and takes only the opacity slider's alpha, because
    // dragging alpha does not clear it.
    if (exact_.isValid()) {
        QColor color = exact_;
        color.setAlphaF(static_cast<float>(alpha_));
        return color;
    }
    QColor color = QColor::fromHsvF(static_cast<float>(hue_), static_cast<float>(saturation_), static_cast<float>(value_));
    color.setAlphaF(static_cast<float>(alpha_));
    return color;
}

void ColorPickerView::setSelectedColor(const QColor& color)
{
    float h = 0, s = 0, v = 0, a = 1;
    color.toHsv().getHsvF(&h, &s, &v, &a);
    // Qt reports hue −1 for greys, so the previous hue is kept and the wheel marker does not jump
    // to angle 0.
    hue_ = h < 0 ? hue_ : h;
    saturation_ = s;
    value_ = v;
    alpha_ = color.alphaF();
    exact_ = color;
    update();
    emit valueChanged();
}

void ColorPickerView::setOldColor(const QColor& color)
{
    old_ = color;
    update();
}

void ColorPickerView::setHsv(double hue, double saturation, double value)
{
    hue_ = std::clamp(hue, 0.0, 1.0);
    saturation_ = std::clamp(saturation, 0.0, 1.0);
    value_ = std::clamp(value, 0.0, 1.0);
    // Clearing the exact colour makes selectedColor derive from these HSV values.
    exact_ = QColor();
    update();
    emit valueChanged();
}

void ColorPickerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    renderWheel();
}

void ColorPickerView::renderWheel()
{
    const QRectF rect = wheelRect();
    const double scale = devicePixelRatioF();
    // Rendered at the device pixel ratio so the wheel stays sharp. A zero-sized wheel gives a null
    // image, and the early return leaves it so.
    wheel_ = QImage((rect.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (wheel_.isNull()) return;
    wheel_.setDevicePixelRatio(scale);
    wheel_.fill(Qt::transparent);
    QPainter p(&wheel_);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(rect.width() / 2, rect.height() / 2);
    const double r = rect.width() / 2;
    QConicalGradient hues(c, 0);
    // Hue stops fall every sixth of the circle, and the seventh stop repeats red to close the
    // ring. The conical gradient runs counter-clockwise from 3 o'clock, the same angle dragTo and
    // paintEvent use.
    for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(static_cast<float>(i % 6) / 6.0f, 1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(hues);
    p.drawEllipse(c, r, r);
    // A white-to-transparent radial layer fades saturation toward the centre, matching saturation
    // = distance / radius.
    QRadialGradient white(c, r);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(white);
    p.drawEllipse(c, r, r);
}

void ColorPickerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QRectF wheel = wheelRect();
    p.drawImage(wheel.topLeft(), wheel_);
    // The picked point on the wheel.
    const double r = wheel.width() / 2;
    // The marker uses hue as the angle and saturation as the fraction of the radius. y is
    // subtracted because screen y grows downward, so hue 0.25 at saturation 1 sits straight up at
    // the rim.
    const double angle = hue_ * 2 * kPi;
    const QPointF point(wheel.center().x() + std::cos(angle) * saturation_ * r,
                        wheel.center().y() - std::sin(angle) * saturation_ * r);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(point, 5, 5);
    p.setPen(QPen(Qt::white, 1));
    p.drawEllipse(point, 6.5, 6.5);

    // Old and new swatches, over a checked ground so the opacity shows.
    const QRectF old = oldSwatchRect();
    const QRectF fresh = newSwatchRect();
    drawChecks(p, old.united(fresh));
    p.fillRect(old, old_);
    p.fillRect(fresh, selectedColor());
    p.setPen(QPen(QColor(0xC7, 0xC7, 0xCC), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(old.united(fresh));

    auto bar = [&p](const QRectF& area, const QColor& from, const QColor& to, double at, bool checks) {
        if (checks) drawChecks(p, area);
        QLinearGradient gradient(area.topLeft(), area.topRight());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        p.fillRect(area, gradient);
        p.setPen(QPen(QColor(0xC7, 0xC7, 0xCC), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area);
        const double x = area.left() + at * area.width();
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x - 4, area.top() - 3, 8, area.height() + 6), 3, 3);
    };
    const QColor full = QColor::fromHsvF(static_cast<float>(hue_), static_cast<float>(saturation_), 1);
    // Brightness runs from black to the current hue and saturation at full value, with the knob at
    // value_.
    bar(brightnessRect(), Qt::black, full, value_, false);
    QColor clear = selectedColor();
    clear.setAlphaF(0);
    QColor opaque = selectedColor();
    opaque.setAlphaF(1);
    // The opacity bar fades the selected colour from alpha 0 to 1 over checks, with the knob at
    // alpha_.
    bar(alphaRect(), clear, opaque, alpha_, true);
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.setFont(toolkit::Fonts::systemFont(11));
    p.drawText(QRectF(brightnessRect().left(), brightnessRect().top() - 16, 120, 14), Qt::AlignLeft, QString::fromUtf8("亮度"));
    p.drawText(QRectF(alphaRect().left(), alphaRect().top() - 16, 120, 14), Qt::AlignLeft, QString::fromUtf8("透明度"));
}

void ColorPickerView::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    // A tap on the old swatch restores that colour and starts no drag, so later moves change
    // nothing.
    if (oldSwatchRect().contains(point)) {
        setSelectedColor(old_);
        drag_ = Drag::None;
        return;
    }
    const QRectF wheel = wheelRect();
    const double r = wheel.width() / 2;
    // Hit areas are larger than what is drawn: 4 px past the wheel's rim and 6 px around each bar.
    // The press itself applies the value through dragTo.
    if (std::hypot(point.x() - wheel.center().x(), point.y() - wheel.center().y()) <= r + 4) drag_ = Drag::Wheel;
    else if (brightnessRect().adjusted(-6, -6, 6, 6).contains(point)) drag_ = Drag::Brightness;
    else if (alphaRect().adjusted(-6, -6, 6, 6).contains(point)) drag_ = Drag::Alpha;
    else drag_ = Drag::None;
    dragTo(point);
}

void ColorPickerView::mouseMoveEvent(QMouseEvent* event) { dragTo(event->position()); }

void ColorPickerView::dragTo(QPointF point)
{
    switch (drag_) {
    case Drag::None:
        return;
    case Drag::Wheel: {
        // Moving the wheel or the brightness bar drops the exact colour, so selectedColor switches
        // to the HSV values.
        exact_ = QColor();
        const QRectF wheel = wheelRect();
        const double dx = point.x() - wheel.center().x();
        const double dy = wheel.center().y() - point.y();
        // atan2 gives −π to π; dividing by 2π and adding 1 to negatives maps it to 0 to 1. A point
        // straight below the centre gives −0.25, so hue becomes 0.75.
        double angle = std::atan2(dy, dx) / (2 * kPi);
        if (angle < 0) angle += 1;
        hue_ = angle;
        // Points past the rim, reachable through the 4 px slack, are held at full saturation.
        saturation_ = std::min(1.0, std::hypot(dx, dy) / (wheel.width() / 2));
        break;
    }
    case Drag::Brightness:
        exact_ = QColor();
        value_ = std::clamp((point.x() - brightnessRect().left()) / brightnessRect().width(), 0.0, 1.0);
        break;
    case Drag::Alpha:
        // Alpha alone leaves any exact colour in place and changes only its opacity.
        alpha_ = std::clamp((point.x() - alphaRect().left()) / alphaRect().width(), 0.0, 1.0);
        break;
    }
    update();
    emit valueChanged();
}
