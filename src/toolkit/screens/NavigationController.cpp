/*
 * Keeps the stack as QPointers and routes every change (push, pop, pop-to, setViewControllers)
 * through changeStack. changeStack replaces the stack at once, adopts the screens, and updates the
 * bar through showTopItem. It then either finishes right away or runs an Animator slide. The
 * finish callback hides the old top, sets the final geometry, ends the appearance transitions and
 * releases the removed screens. A change made while a slide runs first completes that slide.
 * layoutSubviews puts the bar below the status bar and gives every screen the content rect, except
 * during a slide.
 */
#include "toolkit/screens/NavigationController.h"

#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/NextPaint.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"

#include <QPainter>

namespace toolkit {

NavigationController::NavigationController(ViewController* root, QWidget* parent)
    : ViewController(parent), bar_(new NavigationBar(this)) {
    if (root) setViewControllers({root}, false);
}

NavigationController::~NavigationController() {
    // A slide still running ends while the stack is whole.
    if (transition_) Animator::cancel(transition_);
}

QList<ViewController*> NavigationController::viewControllers() const {
    QList<ViewController*> out;
    // Screens deleted elsewhere drop out here, because stack_ holds QPointers.
    for (const auto& c : stack_)
        if (c) out.push_back(c);
    return out;
}

ViewController* NavigationController::topViewController() const {
    auto all = viewControllers();
    return all.isEmpty() ? nullptr : all.back();
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

bool NavigationController::isTransitioning() const {
    return transition_ && Animator::isRunning(transition_);
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    TK_REQUIRE_GUI_THREAD();
    // A null screen, or one already in the stack, is ignored, so each screen appears at most once.
    if (!controller || viewControllers().contains(controller)) return;
    auto next = viewControllers();
    next.push_back(controller);
    changeStack(next, animated, Direction::Push);
}

ViewController* NavigationController::popViewControllerAnimated(bool animated) {
    TK_REQUIRE_GUI_THREAD();
    auto next = viewControllers();
    // The root is never popped: with one screen this returns nullptr and changes nothing.
    if (next.size() < 2) return nullptr;
    ViewController* popped = next.takeLast();
    changeStack(next, animated, Direction::Pop);
    return popped;
}

QList<ViewController*> NavigationController::popToViewController(ViewController* controller,
                                                                 bool animated) {
    TK_REQUIRE_GUI_THREAD();
    auto all = viewControllers();
    const int at = all.indexOf(controller);
    if (at < 0) return {};
    // For example, with stack A, B, C, D and controller B: at is 1, popped is C, D, and the stack
    // becomes A, B.
    QList<ViewController*> popped = all.mid(at + 1);
    if (popped.isEmpty()) return {};
    changeStack(all.mid(0, at + 1), animated, Direction::Pop);
    return popped;
}

QList<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated) {
    auto all = viewControllers();
    if (all.isEmpty()) return {};
    // Goes through popToViewController, which returns an empty list when only the root is left.
    return popToViewController(all.front(), animated);
}

void NavigationController::setViewControllers(const QList<ViewController*>& controllers,
                                              bool animated) {
    TK_REQUIRE_GUI_THREAD();
    ViewController* newTop = controllers.isEmpty() ? nullptr : controllers.back();
    // A new top that was already in the stack plays the pop slide; a new screen plays the push
    // slide.
    const bool wasThere = viewControllers().contains(newTop);
    changeStack(controllers, animated, wasThere ? Direction::Pop : Direction::Push);
}

void NavigationController::adopt(ViewController* c) {
    c->setParentViewController(this);
    if (c->parentWidget() != this) {
        // A newly adopted screen starts hidden, so only changeStack decides which screen shows.
        c->setParent(this);
        c->hide();
    }
}

void NavigationController::changeStack(const QList<ViewController*>& next, bool animated,
                                       Direction direction) {
    // One slide at a time: the running one ends where it was going.
    if (isTransitioning()) Animator::finish(transition_);

    // Read before stack_ is replaced, so this is the old top.
    ViewController* from = topViewController();
    QList<ViewController*> removed;
    for (auto* c : viewControllers())
        if (!next.contains(c)) removed.push_back(c);
    stack_.clear();
    for (auto* c : next) {
        if (!c) continue;
        adopt(c);
        stack_.push_back(c);
    }
    ViewController* to = topViewController();
    // The appearance calls and the slide happen only when the controller is both on screen and
    // visible.
    const bool onScreen = isOnScreen() && isVisible();
    // The screen coming up loads before the bar shows its item: what it asks
    // for as it loads is on its way while the rest is set up.
    if (to && to != from && onScreen) to->loadViewIfNeeded();
    bar_->raise();
    showTopItem();
    // With the same top, only the bar changes and the removed screens are released; there are no
    // geometry changes or appearance calls.
    if (from == to) {
        for (auto* c : removed) release(c);
        return;
    }

    const QRect r = contentRect();
    // A slide needs both screens and an on-screen controller; otherwise the change completes at
    // once.
    animated = animated && onScreen && from && to;
    if (to) {
        to->setGeometry(r);
        to->show();
        // On push, the new screen goes above the old one.
        if (direction == Direction::Push) to->raise();
    }
    // On pop, the old top stays above so it can slide off and uncover the new top; the bar is then
    // raised above both.
    if (from && direction == Direction::Pop) from->raise();
    bar_->raise();
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }

    QPointer<ViewController> fromGuard(from), toGuard(to);
    QList<QPointer<ViewController>> leaving(removed.begin(), removed.end());
    // The guards cover screens deleted during the slide. topViewController is checked at the end,
    // so a screen that is top again is not hidden.
    auto finish = [this, fromGuard, toGuard, leaving, onScreen](bool) {
        transition_ = 0;
        const QRect r = contentRect();
        if (fromGuard && fromGuard != topViewController()) fromGuard->hide();
        if (fromGuard) fromGuard->setGeometry(r);
        if (toGuard) toGuard->setGeometry(r);
        if (onScreen) {
            if (fromGuard) fromGuard->endAppearanceTransition();
            if (toGuard) toGuard->endAppearanceTransition();
        }
        for (const auto& c : leaving)
            if (c) release(c);
    };
    if (!animated) {
        finish(true);
        // The screen shown is painted with what the change marked already.
        NextPaint::takeInWidgetsShown();
        return;
    }
    const int w = r.width();
    const bool push = direction == Direction::Push;
    transition_ = Animator::animate(
        this, kTransitionDuration, Animator::Curve::EaseOut,
        [fromGuard, toGuard, r, w, push](double p) {
            // The screen on top slides the whole width; the one below a third.
            const int top = push ? static_cast<int>(w * (1 - p)) : static_cast<int>(w * p);
            // For example, with w=300 and p=0.5, a push puts the new screen at x=150 and the old
            // one at x=-45. A pop gives the same positions, with the old screen moving right and
            // the new one coming back to 0.
            const int below = push ? static_cast<int>(-w * 0.3 * p) : static_cast<int>(-w * 0.3 * (1 - p));
            ViewController* upper = push ? toGuard : fromGuard;
            ViewController* lower = push ? fromGuard : toGuard;
            if (upper) upper->setGeometry(r.translated(top, 0));
            if (lower) lower->setGeometry(r.translated(below, 0));
        },
        finish);
}

void NavigationController::showTopItem() {
    ViewController* top = topViewController();
    std::function<void()> back;
    // A back action exists only while a screen lies below the top; it pops with animation.
    if (viewControllers().size() > 1) back = [this] { popViewControllerAnimated(true); };
    bar_->showItem(top ? top->navigationItem() : nullptr, back);
}

// The animated flag is unused, so the bar shows or hides at once.
void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    TK_REQUIRE_GUI_THREAD();
    if (barHidden_ == hidden) return;
    barHidden_ = hidden;
    layoutSubviews();
    update();
}

QRect NavigationController::contentRect() const {
    if (barHidden_) return rect();
    // bottom() is inclusive, hence the +1: a bar at y=20 that is 44 high ends at 63, and the
    // content starts at 64.
    const int top = bar_->geometry().bottom() + 1;
    return QRect(0, top, width(), std::max(0, height() - top));
}

void NavigationController::layoutSubviews() {
    const double status = Screen::statusBarHeight();
    setFrame(bar_, 0, status, width(), Screen::metrics().navigationBarHeight);
    bar_->setVisible(!barHidden_);
    if (isTransitioning()) return;  // the slide places the screens
    const QRect r = contentRect();
    for (auto* c : viewControllers()) c->setGeometry(r);
}

void NavigationController::paintEvent(QPaintEvent*) {
    if (barHidden_) return;
    // The strip behind the status bar takes the bar's colour.
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), Screen::statusBarHeight()), bar_->barTintColor());
}

QList<ViewController*> NavigationController::appearanceChildren() const {
    ViewController* top = topViewController();
    if (!top) return {};
    // Only the top screen is listed; the screens below it are not.
    return {top};
}

}  // namespace toolkit
