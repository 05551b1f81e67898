/*
 * Tracks a left press on the watched widget with a one-shot DelayedCalls timer. When the timer
 * fires, the press counts as begun, a process-wide counter goes up and the action hears Began.
 * Moving beyond the slop cancels the press, and a release ends it. The filter never consumes
 * events. timer_ is nonzero only while a timer is pending, and began_ is true only between Began
 * and Ended or Cancelled.
 */
#include "toolkit/input/LongPressGestureRecognizer.h"

#include "toolkit/core/DelayedCalls.h"

#include <QEvent>
#include <QMouseEvent>

namespace toolkit {

namespace {
// Compared with a Manhattan distance: a move of (6, 5) from the press is 11 and cancels, while (5,
// 5) is 10 and does not.
constexpr double kLongPressSlop = 10;
// Long presses begun in the process (GUI thread only).
uint64_t longPressesBegun = 0;
}  // namespace

LongPressGestureRecognizer::LongPressGestureRecognizer(
    QWidget* view, std::function<void(LongPressGestureRecognizer&, State)> action)
    : QObject(view), view_(view), action_(std::move(action)) {
    if (view) view->installEventFilter(this);
}

// TapGestureRecognizer reads this at press and again at release; a difference means a long press
// took the tap.
uint64_t LongPressGestureRecognizer::beganCount() {
    return longPressesBegun;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
    // A pending callback captures this, so it is cancelled before the recogniser goes.
    DelayedCalls::cancel(timer_);
}

bool LongPressGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            location_ = e->position();
            began_ = false;
            // A new press drops any earlier pending timer, so only the latest press can begin.
            DelayedCalls::cancel(timer_);
            timer_ = DelayedCalls::after(this, duration_, [this] {
                timer_ = 0;
                began_ = true;
                ++longPressesBegun;
                if (action_) action_(*this, State::Began);
            });
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Moves matter only while a press is pending or has begun; with no press, both flags
            // are false and hovering is ignored.
            if ((timer_ || began_) && (e->position() - location_).manhattanLength() > kLongPressSlop) {
                DelayedCalls::cancel(timer_);
                timer_ = 0;
                if (began_ && action_) action_(*this, State::Cancelled);
                began_ = false;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            DelayedCalls::cancel(timer_);
            timer_ = 0;
            if (began_ && action_) action_(*this, State::Ended);
            began_ = false;
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace toolkit
