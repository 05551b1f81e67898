/*
 * Draws a percentage as a ring 3 pixels thick, inscribed in the widget's smaller side. setPercent
 * stores a 0-to-1 fraction and schedules a repaint, and paintEvent fills the played arc clockwise
 * from the top in one colour and the rest of the circle in another.
 */
#include "input/panels/VoiceGoalBar.h"

#include "toolkit/core/Colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

VoiceGoalBar::VoiceGoalBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Presses pass through to whatever lies beneath, so the ring can sit over a button without
    // taking its touches.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VoiceGoalBar::setPercent(int percent, bool)
{
    // Dividing by 100.0 keeps the fraction; 150 becomes 1.0 and -5 becomes 0.
    percent_ = std::clamp(percent / 100.0, 0.0, 1.0);
    update();
}

void VoiceGoalBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double outer = std::min(width(), height()) / 2.0;
    const double inner = outer - 3;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF outerRect(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    // One part of the ring from the top, over `span` degrees (negative:
    // clockwise in Qt's angles).
    auto part = [&](double span, const QColor& colour) {
        // A zero span (at 0 or 100 percent) would leave a degenerate path, so that part is
        // skipped.
        if (span == 0) return;
        QPainterPath path;
        path.arcMoveTo(outerRect, 90);
        path.arcTo(outerRect, 90, span);
        // The inner arc runs back the opposite way, so closing the path encloses a band rather
        // than a wedge.
        path.arcTo(innerRect, 90 + span, -span);
        path.closeSubpath();
        painter.fillPath(path, colour);
    };
    // For 0.25 the blue part spans -90 degrees (a quarter, clockwise from the top) and the grey
    // part +270 counter-clockwise from the top, covering the remaining three quarters.
    part(-percent_ * 360, toolkit::rgba(0x1DA4E9));
    part((1 - percent_) * 360, toolkit::rgba(0xDADADC));
}
