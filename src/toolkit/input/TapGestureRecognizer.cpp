/*
 * Counts left-button press and release pairs on the watched widget. It fires once the required
 * number arrive within the interval, each staying inside the slop and the widget and not taken by
 * a long press. With requireToFail, a complete sequence instead schedules a deferred fire after
 * kTapInterval, which the other recogniser's recognized signal cancels. State resets after each
 * fire, on any disqualifying move or release, and when the gap between taps reaches the interval.
 * Events are never consumed.
 */
#include "toolkit/input/TapGestureRecognizer.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/input/LongPressGestureRecognizer.h"

#include <QEvent>
#include <QMouseEvent>

namespace toolkit {

namespace {
constexpr double kSlop = 10;
}

TapGestureRecognizer::TapGestureRecognizer(QWidget* view,
                                           std::function<void(TapGestureRecognizer&)> action,
                                           int numberOfTaps)
    : QObject(view), view_(view), action_(std::move(action)), taps_(std::max(1, numberOfTaps)) {
    if (view) view->installEventFilter(this);
}

TapGestureRecognizer::~TapGestureRecognizer() {
    // The deferred fire's callback captures this, so it must not outlive the recogniser.
    DelayedCalls::cancel(pending_);
}

void TapGestureRecognizer::requireToFail(TapGestureRecognizer* other) {
    // Held in a QPointer, so deleting the other recogniser also clears the requirement; passing
    // null connects nothing.
    mustFail_ = other;
    if (other)
        connect(other, &TapGestureRecognizer::recognized, this, [this] {
            // The other one won: this tap is not ours.
            DelayedCalls::cancel(pending_);
            pending_ = 0;
            reset();
        });
}

void TapGestureRecognizer::reset() {
    count_ = 0;
    pressed_ = false;
}

// The state is reset before the signal, so slots and the action see a fresh recogniser. recognized
// goes first so that waiting recognisers cancel before the action runs.
void TapGestureRecognizer::fire() {
    reset();
    emit recognized();
    if (action_) action_(*this);
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_ || !enabled_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // A double-click arrives in place of the second press and is treated as one.
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            const double now = DelayedCalls::now();
            // The window closes at the interval (a microsecond spares clock rounding).
            if (count_ > 0 && now - lastRelease_ >= kTapInterval - 1e-6) count_ = 0;
            pressed_ = true;
            pressAt_ = e->position();
            // Remembered so the release can tell whether a long press began while this press was
            // held.
            longPressesAtPress_ = LongPressGestureRecognizer::beganCount();
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (pressed_ && (e->position() - pressAt_).manhattanLength() > kSlop) reset();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!pressed_ || e->button() != Qt::LeftButton) break;
            pressed_ = false;
            // A release dragged outside the view (rounded to whole pixels), or one during which a
            // long press began, drops the whole sequence.
            if (!view_->rect().contains(e->position().toPoint()) ||
                LongPressGestureRecognizer::beganCount() != longPressesAtPress_) {
                reset();
                break;
            }
            location_ = e->position();
            lastRelease_ = DelayedCalls::now();
            // Example: a double-tap recogniser leaves here after the first release with count_ 1
            // and waits for the second press.
            if (++count_ < taps_) break;
            if (mustFail_) {
                // Wait until the other recogniser can no longer succeed.
                DelayedCalls::cancel(pending_);
                // Cleared before waiting, so a further tap during the wait restarts the wait
                // instead of firing twice.
                count_ = 0;
                pending_ = DelayedCalls::after(this, kTapInterval, [this] {
                    pending_ = 0;
                    fire();
                });
            } else {
                fire();
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace toolkit
