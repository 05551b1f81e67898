/*
 * Draws a switch from one knob_ position between 0 and 1, from which both the knob's x and the
 * track colour are interpolated. setOn sets the checked state with signals blocked.
 * nextCheckState, which QAbstractButton calls on a click, flips it with signals. Both then call
 * slideTo, which either jumps or animates knob_ from wherever it is.
 */
#include "toolkit/input/ToggleSwitch.h"

#include "toolkit/core/Colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace toolkit {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    resize(sizeHint());
}

void ToggleSwitch::setOn(bool on, bool animated) {
    {
        // Blocks toggled while the state is set by code.
        const QSignalBlocker block(this);
        setChecked(on);
    }
    slideTo(on, animated);
}

void ToggleSwitch::nextCheckState() {
    setChecked(!isChecked());
    slideTo(isChecked(), true);
}

void ToggleSwitch::slideTo(bool on, bool animated) {
    // Any running slide stops first, so a new one starts from the knob's current position, mid-way
    // if interrupted.
    Animator::cancel(slide_);
    slide_ = 0;
    const double target = on ? 1 : 0;
    if (!animated || knob_ == target) {
        knob_ = target;
        update();
        return;
    }
    const double from = knob_;
    slide_ = Animator::animate(this, kSlide, Animator::Curve::EaseInOut, [this, from, target](double t) {
        knob_ = from + (target - from) * t;
        update();
    });
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = std::min<double>(height(), 31);
    // Example: a 60 × 25 frame gives h 25 and w = min(60, 25 × 51 / 31 ≈ 41.1), so the track sits
    // centred with about 9.4 on each side.
    const double w = std::min<double>(width(), h * 51.0 / 31.0);
    const QRectF track((width() - w) / 2, (height() - h) / 2, w, h);
    const QColor off = rgba(0xE5E5EA);
    const QColor on = rgba(0x4CD964);
    QColor fill;
    // At knob_ 0.5 each channel lies halfway between the grey and the green.
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * knob_, off.greenF() + (on.greenF() - off.greenF()) * knob_,
                 off.blueF() + (on.blueF() - off.blueF()) * knob_);
    QPainterPath path;
    path.addRoundedRect(track, h / 2, h / 2);
    painter.fillPath(path, fill);
    const double d = h - 4;
    // Inset 2 on each side, the knob travels the track width minus diameter minus 4: 41.1 − 21 − 4
    // ≈ 16.1 in the example above.
    const QRectF knob(track.x() + 2 + (track.width() - d - 4) * knob_, track.y() + 2, d, d);
    painter.setPen(QPen(rgba(0xD1D1D1), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

}  // namespace toolkit
