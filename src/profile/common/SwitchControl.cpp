/*
 * Draws a checkable button as a rounded track and a knob. knob_ runs from 0 to 1 and drives both
 * the knob's position and the blend of the track colour. A user tap goes through nextCheckState
 * and toggled, whose handler snaps knob_ to the new state. setOn blocks signals and then snaps or
 * animates knob_ itself.
 */
#include "profile/common/SwitchControl.h"

#include "toolkit/core/Animator.h"

#include <QPainter>

#include <algorithm>
#include <QPainterPath>

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        knob_ = on ? 1 : 0;
        update();
    });
}

void SwitchControl::setOn(bool on, bool animated)
{
    // Blocking signals keeps toggled from firing, so a programmatic change is not reported as a
    // user's, and the toggled handler cannot snap the knob ahead of the animation.
    const QSignalBlocker block(this);
    setChecked(on);
    const double target = on ? 1 : 0;
    if (!animated || knob_ == target) {
        knob_ = target;
        update();
        return;
    }
    // The slide starts from the knob's current position, and each animation step interpolates
    // between that position and the target.
    const double from = knob_;
    toolkit::Animator::animate(this, 0.2, toolkit::Animator::Curve::EaseInOut, [this, from, target](double t) {
        knob_ = from + (target - from) * t;
        update();
    });
}

// setChecked emits toggled, so a tap moves the knob at once, without animation.
void SwitchControl::nextCheckState() { setChecked(!isChecked()); }

void SwitchControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is at most 31 high and keeps the 51:31 ratio. For example, a 60 by 40 widget draws
    // a 51 by 31 track whose corner is at (4.5, 4.5).
    const double h = std::min<double>(height(), 31);
    const double w = std::min<double>(width(), h * 51.0 / 31.0);
    const QRectF track((width() - w) / 2, (height() - h) / 2, w, h);
    const QColor off(0xE5, 0xE5, 0xEA);
    const QColor on(0x4C, 0xD9, 0x64);
    QColor fill;
    // Each channel blends linearly from the grey to the green by knob_; at 0.5, red lies midway
    // between 0xE5 and 0x4C.
    fill.setRgbF(off.redF() + (on.redF() - off.redF()) * knob_, off.greenF() + (on.greenF() - off.greenF()) * knob_,
                 off.blueF() + (on.blueF() - off.blueF()) * knob_);
    QPainterPath path;
    path.addRoundedRect(track, h / 2, h / 2);
    p.fillPath(path, fill);
    const double d = h - 4;
    // The knob is 4 smaller than the track height and travels w - d - 4. For a 51 by 31 track, d
    // is 27 and the knob moves 20, from x 2 to x 22 inside the track.
    const QRectF knob(track.left() + 2 + (w - d - 4) * knob_, track.top() + 2, d, d);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}
