/*
 * Draws the switch from knob_, which runs from 0 (off) to 1 (on). The track colour blends from
 * grey to the select colour and the knob slides along it. setOn sets the checked state at once,
 * then jumps knob_ or animates it from where it stands. A tap goes through nextCheckState to a
 * sliding setOn.
 */
#include "contacts/common/ToggleSwitch.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Colors.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    resize(sizeHint());
}

void ToggleSwitch::setOn(bool on, bool animated) {
    // Cancelling the running slide lets a quick second tap start from the knob's current place
    // instead of racing the first.
    toolkit::Animator::cancel(slide_);
    setChecked(on);
    const double target = on ? 1 : 0;
    if (!animated) {
        knob_ = target;
        update();
        return;
    }
    const double from = knob_;
    slide_ = toolkit::Animator::animate(this, kSlide, toolkit::Animator::Curve::EaseInOut, [this, from, target](double t) {
        knob_ = from + (target - from) * t;
        update();
    });
}

void ToggleSwitch::nextCheckState() { setOn(!isChecked(), true); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = std::min<double>(height(), 25);
    // The track is at most 25 high and twice that plus 10 wide. A 60 x 25 switch fills its frame,
    // and its knob, 21 across, travels 35 points.
    const double w = std::min<double>(width(), 2 * h + 10);
    const QRectF track((width() - w) / 2, (height() - h) / 2, w, h);
    QPainterPath path;
    path.addRoundedRect(track, h / 2, h / 2);
    const QColor off = toolkit::rgba(0xE5E5EA);
    const QColor on = UIColorUtility::zarvoIconSelectColor();
    QColor fill;
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * knob_, off.greenF() + (on.greenF() - off.greenF()) * knob_,
                 off.blueF() + (on.blueF() - off.blueF()) * knob_);
    painter.fillPath(path, fill);
    const double d = h - 4;
    const QRectF knob(track.x() + 2 + (track.width() - d - 4) * knob_, track.y() + 2, d, d);
    painter.setPen(QPen(toolkit::rgba(0xD1D1D1), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}
