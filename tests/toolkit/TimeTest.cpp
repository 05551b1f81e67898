/*
 * Checks the toolkit's time-driven helpers against the test driver's virtual clock and event loop,
 * so no test depends on real time. It covers calls deferred until a widget paints, delayed and
 * repeating calls, frame and value animations, the activity spinner, and the tap and long-press
 * gesture recognizers. Each test advances the clock or settles the loop step by step and checks
 * what has run after each step. PaintNoter writes its paints into the same list the deferred calls
 * write to, so the order of paints and calls can be read directly.
 */
#include "base/VirtualClock.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/NextPaint.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/input/LongPressGestureRecognizer.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>
#include <QPainter>

using toolkit::Animator;
using toolkit::DelayedCalls;

namespace {

using TimeTest = qttest::ScreenTest;

// Notes each of its paints in a shared list.
class PaintNoter : public QWidget {
public:
    // Keeps a reference to the test's own list rather than a copy, so the test reads the paints
    // from its vector.
    PaintNoter(QWidget* parent, std::vector<std::string>& notes) : QWidget(parent), notes_(notes) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::blue);
        notes_.push_back("paint");
    }

private:
    std::vector<std::string>& notes_;
};

TEST_F(TimeTest, ACallAfterTheNextPaintWaitsForTheWindowToPaint) {
    toolkit::ViewController* screen = makeScreen();
    driver.settle();
    std::vector<std::string> notes;
    auto* widget = new PaintNoter(screen, notes);
    toolkit::setFrame(widget, 10, 10, 50, 50);
    widget->show();
    // Registered before any paint, so nothing runs until the loop settles and the window paints
    // the new widget.
    toolkit::NextPaint::after(widget, [&] { notes.push_back("call"); });
    EXPECT_TRUE(notes.empty());
    driver.settle();
    EXPECT_EQ(notes, (std::vector<std::string>{"paint", "call"}));
    // Once only: later paints call nothing.
    widget->update();
    driver.settle();
    // The callback ran once, after the first paint; the forced repaint adds a paint but no second
    // call.
    EXPECT_EQ(notes, (std::vector<std::string>{"paint", "call", "paint"}));

    // Dropped with the widget it belongs to.
    toolkit::NextPaint::after(widget, [&] { notes.push_back("gone"); });
    delete widget;
    screen->update();
    driver.settle();
    // Deleting the widget drops its pending callback, so repainting the screen adds nothing and
    // the list stays at three entries.
    EXPECT_EQ(notes.size(), 3u);

    // A widget of no shown window gets no paint: the call runs at the next turn.
    QWidget alone;
    // alone is never shown, so no paint will come, and the call still does not run at once.
    toolkit::NextPaint::after(&alone, [&] { notes.push_back("alone"); });
    EXPECT_EQ(notes.size(), 3u);
    driver.settle();
    // It runs once the loop settles, with no paint before it.
    EXPECT_EQ(notes.back(), "alone");
}

TEST_F(TimeTest, ACallAfterAPendingPaintRunsBehindItOrAtOnceWhenNoneIsComing) {
    toolkit::ViewController* screen = makeScreen();
    std::vector<std::string> notes;
    auto* widget = new PaintNoter(screen, notes);
    toolkit::setFrame(widget, 10, 10, 50, 50);
    widget->show();
    driver.settle();
    notes.clear();

    // A paint is coming: the call waits behind it, and a call queued after
    // it at the usual priority still runs first.
    widget->update();
    // update() leaves a paint pending, so afterPending queues the call behind that paint.
    toolkit::NextPaint::afterPending(widget, [&] { notes.push_back("call"); });
    QMetaObject::invokeMethod(widget, [&] { notes.push_back("queued"); }, Qt::QueuedConnection);
    driver.settle();
    // The ordinary queued invocation runs before the pending paint, and the deferred call runs
    // only after the paint.
    EXPECT_EQ(notes, (std::vector<std::string>{"queued", "paint", "call"}));

    // None is coming: it runs at the next turn, with no paint.
    notes.clear();
    // No paint is pending now, so the call waits only for the next turn of the loop.
    toolkit::NextPaint::afterPending(widget, [&] { notes.push_back("call"); });
    EXPECT_TRUE(notes.empty());
    driver.settle();
    EXPECT_EQ(notes, std::vector<std::string>{"call"});

    // Dropped with the widget it belongs to.
    toolkit::NextPaint::afterPending(widget, [&] { notes.push_back("gone"); });
    delete widget;
    driver.settle();
    // The deleted widget's call is dropped, so no "gone" appears after settling.
    EXPECT_EQ(notes, std::vector<std::string>{"call"});
}

TEST_F(TimeTest, DelayedCallsRunOnTheClockAndStopWithTheirTarget) {
    QObject screen;
    std::vector<std::string> ran;
    DelayedCalls::after(&screen, 1.0, [&] { ran.push_back("countdown"); }, "updateLoadingButtonTitle");
    // Repeats every 0.5 seconds; the handle is kept so the test can check later that cancelAll
    // stopped it.
    const auto every = DelayedCalls::every(&screen, 0.5, [&] { ran.push_back("tick"); });
    driver.advance(0.99);
    // At 0.99 seconds only the tick due at 0.5 has run; the one-shot call is 0.01 short.
    EXPECT_EQ(ran, std::vector<std::string>{"tick"});
    driver.advance(0.01);
    // At exactly 1.0 seconds both the one-shot call and the second tick are due, and the expected
    // order puts the countdown, scheduled first, ahead of the tick.
    EXPECT_EQ(ran, (std::vector<std::string>{"tick", "countdown", "tick"}));

    // cancelAll is what a popped screen does with the calls aimed at it.
    DelayedCalls::after(&screen, 1.0, [&] { ran.push_back("late"); });
    DelayedCalls::cancelAll(&screen);
    // cancelAll removes every call aimed at the object, including the repeating one, so five more
    // seconds add nothing.
    EXPECT_FALSE(DelayedCalls::isPending(every));
    driver.advance(5);
    EXPECT_EQ(ran.size(), 3u);

    // A call aimed at a destroyed object never runs.
    auto* gone = new QObject;
    DelayedCalls::after(gone, 1.0, [&] { ran.push_back("gone"); });
    delete gone;
    // Deleting the target removes its call from the clock at once, before any time passes.
    EXPECT_EQ(clock->pendingCount(), 0u);
    driver.advance(2);
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(TimeTest, AnimationsReachTheirEndStateWhenTheClockHasMovedTheirDuration) {
    QWidget parent;
    auto* w = new QWidget(&parent);
    toolkit::setFrame(w, 8, 8, 304, 28);
    bool finished = false;
    // Moves the left edge from 8 to 22 over 0.15 seconds; the end callback stores whether the
    // animation finished.
    Animator::animateFrame(w, QRectF(22, 9, 276, 28), 0.15, Animator::Curve::EaseIn,
                           [&](bool done) { finished = done; });
    driver.advance(0.075);
    const QRectF half = toolkit::frame(w);
    // Linear motion would be at 15, halfway from 8 to 22, at half time; ease-in must be past the
    // start but short of that.
    EXPECT_GT(half.x(), 8);  // ease-in: less than half way at half time
    EXPECT_LT(half.x(), 15);
    EXPECT_FALSE(finished);
    driver.advance(0.075);
    // The second half-step reaches the full 0.15 seconds, so the callback reports done and the
    // frame matches the target exactly.
    EXPECT_TRUE(finished);
    EXPECT_EQ(toolkit::frame(w), QRectF(22, 9, 276, 28));

    // finish jumps to the end; cancel stops in place; an owner's end cancels.
    std::vector<double> steps;
    const auto a = Animator::animate(&parent, 1, Animator::Curve::Linear,
                                     [&](double p) { steps.push_back(p); });
    // finish jumps to the end, so the last progress value passed is exactly 1.0 and the animation
    // no longer runs.
    Animator::finish(a);
    EXPECT_EQ(steps.back(), 1.0);
    EXPECT_FALSE(Animator::isRunning(a));
    bool cancelledDone = true;
    const auto b = Animator::animate(w, 1, Animator::Curve::Linear, [](double) {},
                                     [&](bool done) { cancelledDone = done; });
    // Deleting the owner cancels its animation and the end callback receives false, which is why
    // cancelledDone starts true.
    delete w;
    driver.advance(1);
    EXPECT_FALSE(cancelledDone);
    EXPECT_FALSE(Animator::isRunning(b));
    // A value of 0.75 at half time means ease-out runs ahead of linear motion, the reverse of the
    // ease-in check above.
    EXPECT_DOUBLE_EQ(Animator::ease(Animator::Curve::EaseOut, 0.5), 0.75);
}

TEST_F(TimeTest, SpinnerTurnsOnTheClockAndHidesWhenStopped) {
    auto* window = makeWindow();
    auto* spinner = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, window);
    EXPECT_FALSE(spinner->isVisible());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isVisible());
    driver.advance(0.5);
    // Half a second on the clock moves the spinner to step 6.
    EXPECT_EQ(spinner->step(), 6);
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isVisible());
    driver.advance(1);
    // Once stopped, it stays at step 6 however far the clock moves.
    EXPECT_EQ(spinner->step(), 6);
}

TEST_F(TimeTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto* window = makeWindow();
    auto* item = new QLabel("聊天", window);
    item->setGeometry(0, 600, 93, 49);
    item->show();
    std::vector<std::string> heard;
    auto* doubleTap = new toolkit::TapGestureRecognizer(item, [&](auto&) { heard.push_back("double"); }, 2);
    auto* single = new toolkit::TapGestureRecognizer(item, [&](auto&) { heard.push_back("single"); });
    // single may fire only after doubleTap has failed, which takes waiting out the tap interval.
    single->requireToFail(doubleTap);

    ASSERT_TRUE(driver.tap(item));
    EXPECT_TRUE(heard.empty());  // it might still become a double tap
    // Once kTapInterval passes with no second tap, the double tap fails and the single tap fires.
    driver.advance(toolkit::TapGestureRecognizer::kTapInterval);
    EXPECT_EQ(heard, std::vector<std::string>{"single"});

    heard.clear();
    ASSERT_TRUE(driver.doubleTap(item));
    driver.advance(1);
    // A double tap fires only the double handler; the single handler, which waits on it, never
    // fires.
    EXPECT_EQ(heard, std::vector<std::string>{"double"});

    // Two taps too far apart are two single taps.
    heard.clear();
    driver.tap(item);
    driver.advance(0.5);
    driver.tap(item);
    driver.advance(0.5);
    // Each tap fires "single" within the 0.5 seconds after it, so this expects kTapInterval to be
    // no longer than that.
    EXPECT_EQ(heard, (std::vector<std::string>{"single", "single"}));
}

TEST_F(TimeTest, LongPressBeginsAfterHalfASecondAndEndsOnRelease) {
    auto* window = makeWindow();
    auto* avatar = new QLabel(window);
    avatar->setGeometry(5, 100, 50, 50);
    avatar->show();
    std::vector<toolkit::LongPressGestureRecognizer::State> states;
    new toolkit::LongPressGestureRecognizer(avatar, [&](auto&, auto s) { states.push_back(s); });

    ASSERT_TRUE(driver.longPress(avatar));
    using S = toolkit::LongPressGestureRecognizer::State;
    // A press of the driver's default length reports Began and then Ended on release.
    EXPECT_EQ(states, (std::vector<S>{S::Began, S::Ended}));
    states.clear();
    // A 0.3-second press is released before the recognizer begins, so no state is reported at all.
    ASSERT_TRUE(driver.longPress(avatar, 0.3));  // too short
    EXPECT_TRUE(states.empty());
}

}  // namespace
