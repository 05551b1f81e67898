/*
 * Hosts a fixed-size top-level window with one root screen, a stack of modally presented screens,
 * overlays and a status bar strip, stacked in that order from bottom to top. raiseLayers restores
 * that stacking after each change. All windows are kept in a static registry of guarded pointers,
 * from which keyWindow is chosen. present and dismiss tell the covered and the covering screens to
 * begin appearing or disappearing, run an optional Animator slide or fade, and finish in a done
 * callback. Because screens may be deleted while the animation runs, that callback reaches them
 * only through QPointers. Showing or hiding the window makes its top screen appear or disappear.
 */
#include "toolkit/screens/Window.h"

#include "base/Logger.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/WidgetSnapshot.h"
#include "toolkit/screens/ViewController.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>

namespace toolkit {

namespace {

// Seconds of clock time for both the slide and the fade.
constexpr double kPresentDuration = 0.3;

QList<QPointer<Window>>& allWindows() {
    // Entries become null when a window is deleted; the destructor prunes them.
    static QList<QPointer<Window>> w;
    return w;
}

QPointer<Window>& key() {
    // Set by makeKeyAndVisible; it turns null when that window is deleted, and keyWindow then
    // falls back to the first visible window.
    static QPointer<Window> k;
    return k;
}

// The strip at the top where a phone shows its status bar: the clock's time,
// dark or light, drawn again when the minute turns while it is shown. It
// takes no touches.
class StatusBarView : public QWidget {
public:
    StatusBarView(Window* window) : QWidget(window), window_(window) {
        setObjectName("statusBar");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(Fonts::boldSystemFont(12));
        p.setPen(window_->statusBarStyle() == Window::StatusBarStyle::LightContent ? Qt::white
                                                                                   : Qt::black);
        // DelayedCalls::now() is in seconds, so it is scaled to milliseconds.
        const auto t = QDateTime::fromMSecsSinceEpoch(
            static_cast<qint64>(DelayedCalls::now() * 1000));
        p.drawText(rect(), Qt::AlignCenter, t.toString("HH:mm"));
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        updateAtNextMinute();
    }
    void hideEvent(QHideEvent* event) override {
        DelayedCalls::cancel(this, "minute");
        QWidget::hideEvent(event);
    }

private:
    void updateAtNextMinute() {
        DelayedCalls::cancel(this, "minute");
        const double now = DelayedCalls::now();
        // For example, now = 125.4 gives floor(2.09) + 1 = 3, so next = 180 and the redraw comes
        // 54.6 s later, at the minute's turn.
        const double next = (std::floor(now / 60) + 1) * 60;
        // The "minute" name lets hideEvent and each reschedule cancel just this call; rescheduling
        // from inside the callback keeps the clock ticking while the strip is shown.
        DelayedCalls::after(this, next - now, [this] {
            update();
            updateAtNextMinute();
        }, "minute");
    }

    Window* window_;
};

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent), statusBar_(new StatusBarView(this)) {
    const QSize size = Screen::bounds().size().toSize();
    // Fixed to the screen's bounds, so the window cannot be resized to another size.
    setFixedSize(size);
    setWindowTitle("Zarvo");
    setAutoFillBackground(true);
    QPalette p = palette();
    // The black background shows wherever no screen covers the window.
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    allWindows().push_back(this);
}

Window::~Window() {
    // A modal slide or fade still running ends while every screen is whole.
    for (ViewController* c : presentedViewControllers()) Animator::cancelAll(c);
    if (root_) Animator::cancelAll(root_);
    // Deleted while shown: go off screen first, while the window is whole.
    // QWidget's own destructor would close it only after it has left its
    // focus chain, and a child that places a widget on being hidden (a list
    // laying out rows) would crash in that half-destroyed window.
    if (isVisible()) hide();
    allWindows().removeAll(this);
    // Also drops entries left null by other windows that were deleted.
    allWindows().removeAll(nullptr);
}

Window* Window::keyWindow() {
    // An explicitly made key window wins; otherwise the first visible window in creation order is
    // used.
    if (key()) return key();
    for (auto& w : allWindows())
        if (w && w->isVisible()) return w;
    return nullptr;
}

QList<Window*> Window::windows() {
    QList<Window*> out;
    for (auto& w : allWindows())
        if (w) out.push_back(w);
    return out;
}

void Window::makeKeyAndVisible() {
    TK_REQUIRE_GUI_THREAD();
    key() = this;
    show();
    raise();
}

ViewController* Window::rootViewController() const {
    return root_;
}

ViewController* Window::topViewController() const {
    // Entries nulled by deletion are skipped, so a deleted top screen exposes the one beneath it.
    for (int i = presented_.size() - 1; i >= 0; --i)
        if (presented_[i]) return presented_[i];
    return root_;
}

QList<ViewController*> Window::presentedViewControllers() const {
    QList<ViewController*> out;
    for (auto& p : presented_)
        if (p) out.push_back(p);
    return out;
}

void Window::adoptFullSize(ViewController* c) {
    // A screen held by the window has no container, so its parent link is cleared. It is loaded
    // before setGeometry so that the resize reaches a loaded screen and runs layoutSubviews.
    c->setParentViewController(nullptr);
    c->setParent(this);
    c->loadViewIfNeeded();
    c->setGeometry(rect());
    c->show();
}

void Window::setRootViewController(ViewController* root) {
    TK_REQUIRE_GUI_THREAD();
    if (root == root_) return;
    const bool onScreen = isVisible();
    QList<ViewController*> leaving = presentedViewControllers();
    // The leaving screens are ordered top first, with the old root last, so release goes from the
    // top down.
    std::reverse(leaving.begin(), leaving.end());
    if (root_) leaving.push_back(root_);
    // Read before presented_ is cleared, so the screen the user saw is the one that disappears.
    ViewController* top = topViewController();
    presented_.clear();
    root_ = root;
    if (root) adoptFullSize(root);
    // setParent placed the new root above the overlays and status bar; this puts them back on top.
    raiseLayers();
    // Both begins run before both ends, with no animation; the leaving screens are released only
    // after they have had viewDidDisappear.
    if (onScreen) {
        if (top) top->beginAppearanceTransition(false, false);
        if (root) root->beginAppearanceTransition(true, false);
        if (top) top->endAppearanceTransition();
        if (root) root->endAppearanceTransition();
    }
    for (auto* c : leaving) ViewController::release(c);
}

void Window::present(ViewController* presenter, ViewController* controller, bool animated,
                     std::function<void()> completion) {
    TK_REQUIRE_GUI_THREAD();
    ViewController* covered = topViewController();
    QWidget* focused = QApplication::focusWidget();
    // The focus is remembered only if it lay inside the covered screen; dismiss gives it back.
    controller->focusBeforePresenting_ = covered && focused && covered->isAncestorOf(focused) ? focused : nullptr;
    controller->presenting_ = presenter;
    presenter->presented_ = controller;
    adoptFullSize(controller);
    presented_.push_back(controller);
    raiseLayers();
    const bool onScreen = isVisible();
    // A hidden window neither animates nor sends appearance calls; its showEvent later gives the
    // top screen its appearance.
    animated = animated && onScreen;
    if (onScreen) {
        if (covered) covered->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> coveredGuard(covered), guard(controller);
    QPointer<Window> self(this);
    auto done = [self, coveredGuard, guard, onScreen, completion](bool) {
        // While a fade runs, Qt lays out screens never shown yet with their
        // updates switched off, as for a picture: what they made meanwhile
        // (a view made for the new width, a list's first rows) gets its
        // updates back, or it would never be painted on screen.
        if (self) WidgetSnapshot::restoreUpdates(self);
        const bool presentedLives = guard && !guard->isBeingDestroyed();
        const bool coveredLives = coveredGuard && !coveredGuard->isBeingDestroyed();
        if (!presentedLives) {
            // The presented screen went on its way up: the covered one stays.
            if (coveredLives && onScreen) {
                coveredGuard->show();
                coveredGuard->beginAppearanceTransition(true, false);
                coveredGuard->endAppearanceTransition();
            }
            return;
        }
        // Restores the full frame after the slide and removes the fade's effect, which the e guard
        // then sees as gone.
        if (guard->parentWidget()) setFrame(guard, QRectF(guard->parentWidget()->rect()));
        guard->setGraphicsEffect(nullptr);
        // The covered screen is hidden only now, so it stays visible beneath the slide or fade.
        if (coveredLives) coveredGuard->hide();
        if (onScreen) {
            if (coveredLives) coveredGuard->endAppearanceTransition();
            guard->endAppearanceTransition();
        }
        if (completion) completion();
    };
    if (!animated) {
        // Without animation, the completion runs before present returns.
        done(true);
        return;
    }
    if (controller->modalTransitionStyle() == ViewController::TransitionStyle::CrossDissolve) {
        auto* effect = new QGraphicsOpacityEffect(controller);
        // Starts fully transparent so the first painted frame does not flash the whole screen.
        effect->setOpacity(0);
        controller->setGraphicsEffect(effect);
        QPointer<QGraphicsOpacityEffect> e(effect);
        Animator::animate(controller, kPresentDuration, Animator::Curve::EaseInOut,
                          [e](double p) {
                              if (e) e->setOpacity(p);
                          },
                          done);
    } else {
        // Starts one window height below the window and slides up into rect().
        setFrame(controller, QRectF(0, height(), width(), height()));
        Animator::animateFrame(controller, QRectF(rect()), kPresentDuration,
                               Animator::Curve::EaseOut, done);
    }
}

void Window::dismiss(ViewController* controller, bool animated, std::function<void()> completion) {
    TK_REQUIRE_GUI_THREAD();
    // The given screen and everything presented above it leave together. For example, with
    // presented [A, B, C], dismiss(B) gives leaving [B, C], top C, presented_ [A] and uncovered A,
    // and only C is animated and told to disappear.
    const auto all = presentedViewControllers();
    const int at = all.indexOf(controller);
    if (at < 0) {
        // A screen not presented here changes nothing, but the completion still runs.
        if (completion) completion();
        return;
    }
    QList<ViewController*> leaving = all.mid(at);
    ViewController* top = leaving.back();
    presented_.clear();
    for (auto* c : all.mid(0, at)) presented_.push_back(c);
    ViewController* uncovered = topViewController();
    const bool onScreen = isVisible();
    animated = animated && onScreen;
    if (uncovered) {
        // present hid the covered screen, so it is shown again at full size beneath the leaving
        // one.
        uncovered->show();
        uncovered->setGeometry(rect());
    }
    // Keeps the leaving top above the uncovered screen during the animation, with overlays and the
    // status bar above both.
    top->raise();
    raiseLayers();
    if (onScreen) {
        top->beginAppearanceTransition(false, animated);
        if (uncovered) uncovered->beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> uncoveredGuard(uncovered), topGuard(top);
    QList<QPointer<ViewController>> going(leaving.begin(), leaving.end());
    QPointer<Window> self(this);
    // Taken from the dismissed screen itself (B in the example), which is the one whose
    // presentation interrupted the edit.
    QPointer<QWidget> refocus = controller->focusBeforePresenting_;
    auto done = [self, uncoveredGuard, topGuard, going, refocus, onScreen, completion](bool) {
        if (self) WidgetSnapshot::restoreUpdates(self);
        if (onScreen) {
            if (topGuard) topGuard->endAppearanceTransition();
            if (uncoveredGuard) uncoveredGuard->endAppearanceTransition();
        }
        // Released from the last one down, C before B, skipping screens already being destroyed.
        for (int i = going.size() - 1; i >= 0; --i)
            if (going[i] && !going[i]->isBeingDestroyed()) ViewController::release(going[i]);
        // The edit that the presented screen interrupted goes on, as the
        // screen below had it (never a widget that was not focused then).
        if (refocus && uncoveredGuard && uncoveredGuard->isAncestorOf(refocus) && refocus->isVisible() &&
            refocus->isEnabled())
            refocus->setFocus(Qt::OtherFocusReason);
        if (completion) completion();
    };
    if (!animated) {
        done(true);
        return;
    }
    if (top->modalTransitionStyle() == ViewController::TransitionStyle::CrossDissolve) {
        auto* effect = new QGraphicsOpacityEffect(top);
        // No starting opacity is set here, and the first animation step sets it from 1 - p.
        top->setGraphicsEffect(effect);
        QPointer<QGraphicsOpacityEffect> e(effect);
        Animator::animate(top, kPresentDuration, Animator::Curve::EaseInOut,
                          [e](double p) {
                              if (e) e->setOpacity(1 - p);
                          },
                          done);
    } else {
        // Slides down to one window height below the window, easing in.
        Animator::animateFrame(top, QRectF(0, height(), width(), height()), kPresentDuration,
                               Animator::Curve::EaseIn, done);
    }
}

void Window::addOverlay(QWidget* overlay) {
    TK_REQUIRE_GUI_THREAD();
    overlay->setParent(this);
    overlay->setGeometry(rect());
    overlay->show();
    // Held by QPointer, so a deleted overlay is simply dropped at the next raiseLayers.
    overlays_.push_back(overlay);
    raiseLayers();
}

void Window::raiseLayers() {
    // Overlays are raised in the order they were added, so the newest overlay is on top, and the
    // status bar goes above them all.
    overlays_.removeAll(nullptr);
    for (auto& o : overlays_) o->raise();
    statusBar_->raise();
}

void Window::setStatusBarHidden(bool hidden) {
    statusBarHidden_ = hidden;
    // The flag is stored separately so it can be read back whatever the widget's own visibility.
    statusBar_->setHidden(hidden);
}

void Window::setStatusBarStyle(StatusBarStyle style) {
    statusBarStyle_ = style;
    statusBar_->update();
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every layer follows the window's size, including hidden presented screens, so a screen
    // uncovered later is already full size.
    if (root_) root_->setGeometry(rect());
    for (auto& c : presented_)
        if (c) c->setGeometry(rect());
    for (auto& o : overlays_)
        if (o) o->setGeometry(rect());
    // The strip keeps the status bar height from Screen across the full width.
    statusBar_->setGeometry(0, 0, width(), static_cast<int>(Screen::statusBarHeight()));
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the top screen is told it appears; its appearanceChildren follow through
    // beginAppearanceTransition.
    statusBar_->setGeometry(0, 0, width(), static_cast<int>(Screen::statusBarHeight()));
    if (ViewController* top = topViewController()) {
        top->beginAppearanceTransition(true, false);
        top->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Mirrors showEvent: the top screen and its children disappear without animation.
    if (ViewController* top = topViewController()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
}

}  // namespace toolkit
