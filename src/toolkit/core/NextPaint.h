#pragma once
#include <functional>

class QWidget;

namespace toolkit {

// Work a screen owes when it appears but that its first frame does not show
// runs right after the window's next paint, so that frame does not wait for
// it. The call runs once, on the GUI thread, at the turn of the event loop
// that follows the paint; it is dropped when `widget` goes first. A widget
// whose window is not shown gets no paint: its call runs at the next turn.
class NextPaint {
public:
    static void after(QWidget* widget, std::function<void()> call);
    // Work that waits for a paint the window already has coming, if any: the
    // call runs once, on the GUI thread, behind the paint events queued now
    // (they are of low priority; it queues behind them), or at the next turn
    // when none is. It is dropped when `widget` goes first.
    static void afterPending(QWidget* widget, std::function<void()> call);
    // Qt defers the update of each widget it shows to a posted event. When
    // the window's paint is queued already, that event comes round after the
    // paint and the widget is painted a second time. Called after showing
    // widgets, this delivers those updates at once: the widgets shown so far
    // are taken into the coming paint, which stays the only one.
    static void takeInWidgetsShown();
};

}  // namespace toolkit
