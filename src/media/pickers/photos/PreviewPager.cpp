/*
 * Event filter on the paging area's viewport that turns mouse drags and wheel notches into calls
 * of the turn callback. A left press records the start point, and the matching release measures
 * the horizontal travel. Wheel deltas collect in wheelDelta_ until they add up to whole notches.
 * The filter consumes these events, so the scroll area itself never scrolls from them.
 */
#include "media/pickers/photos/PreviewPager.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QWheelEvent>

#include <cmath>

PreviewPager::PreviewPager(QScrollArea* area, std::function<void(int step)> turn)
    : QObject(area), turn_(std::move(turn)) {
    area->viewport()->installEventFilter(this);
}

bool PreviewPager::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        pressAt_ = mouse->globalPosition();
        pressed_ = true;
        // Taken, so the rest of the drag comes here as well.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release with no press seen here, or a release of another button, passes through
        // untouched.
        if (!pressed_ || mouse->button() != Qt::LeftButton) break;
        pressed_ = false;
        const double dx = mouse->globalPosition().x() - pressAt_.x();
        // A travel of -80 (a drag to the left) gives step +1, the next page; a travel of +30 is
        // under 50 and turns nothing.
        if (std::abs(dx) >= kSwipeDistance) turn_(dx < 0 ? 1 : -1);
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl+wheel passes through so the page under the cursor can zoom.
        if (wheel->modifiers() & Qt::ControlModifier) break;
        const QPoint delta = wheel->angleDelta();
        // Sideways or down: the next page; a notch is 120.
        wheelDelta_ += delta.x() != 0 ? delta.x() : delta.y();
        // Anything short of a notch is kept for the next event. Two deltas of 60 make one -1 turn
        // on the second event. A delta of -240 makes two +1 turns and leaves 0.
        while (std::abs(wheelDelta_) >= 120) {
            const int step = wheelDelta_ < 0 ? 1 : -1;
            wheelDelta_ += step * 120;
            turn_(step);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
