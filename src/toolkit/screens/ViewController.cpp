/*
 * Implements a screen's life: the view is loaded lazily on first use, and the appearance state
 * moves Disappeared → Appearing → Appeared → Disappearing → Disappeared as containers call
 * beginAppearanceTransition and then endAppearanceTransition, which both pass the call on to
 * appearanceChildren. Enclosing containers are found by walking parent_ links, not widget parents.
 * Modal presentation and dismissal are handed to the host Window, which sets presenting_ and
 * presented_. release is the one way out of a container: it drops focus, hides the screen, unlinks
 * it, and then deletes it later or hands it to its keeper.
 */
#include "toolkit/screens/ViewController.h"

#include "base/Logger.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/TabBarController.h"
#include "toolkit/screens/TabBarItem.h"
#include "toolkit/screens/Window.h"

#include <QApplication>

namespace toolkit {

ViewController::ViewController(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
}

ViewController::~ViewController() {
    // Its own animations (a modal slide or fade) end while the screen is
    // still whole; what they would tell the screen itself is not told.
    dying_ = true;
    Animator::cancelAll(this);
    // Nothing aimed at a gone screen may run.
    DelayedCalls::cancelAll(this);
}

QWidget* ViewController::view() {
    loadViewIfNeeded();
    return this;
}

// loaded_ is set before viewDidLoad, so a call to view() or loadViewIfNeeded from inside
// viewDidLoad returns at once instead of recursing.
void ViewController::loadViewIfNeeded() {
    if (loaded_) return;
    TK_REQUIRE_GUI_THREAD();
    loaded_ = true;
    viewDidLoad();
    // Views added in viewDidLoad are shown unless they were hidden, as on a
    // phone (Qt leaves children made after their parent was shown hidden).
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
    // Runs once right after loading so the new children are placed for the current size even if no
    // resize follows; later layouts come from resizeEvent.
    layoutSubviews();
}

QString ViewController::title() const {
    return windowTitle();
}

// Creates the navigation and tab bar items if they do not exist yet, since both getters make them
// on first use.
void ViewController::setTitle(const QString& title) {
    setWindowTitle(title);
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
}

NavigationItem* ViewController::navigationItem() {
    // Parented to the screen, so it lives exactly as long as the screen does.
    if (!navigationItem_) navigationItem_ = new NavigationItem(this);
    return navigationItem_;
}

TabBarItem* ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = new TabBarItem(this);
    return tabBarItem_;
}

NavigationController* ViewController::navigationController() const {
    // The walk starts at parent_, so a navigation controller never finds itself; it returns the
    // nearest enclosing one.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = qobject_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tabs = qobject_cast<TabBarController*>(p)) return tabs;
    return nullptr;
}

Window* ViewController::hostWindow() const {
    // Null whenever the top-level widget is not a Window, for example a kept screen that has been
    // unparented and so is its own top level.
    return qobject_cast<Window*>(window());
}

bool ViewController::isOnScreen() const {
    // Appearing counts as on screen and Disappearing does not, so a repeated begin in the same
    // direction is ignored.
    return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
}

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           std::function<void()> completion) {
    TK_REQUIRE_GUI_THREAD();
    // In these early returns, as in the two below, the completion is not called.
    if (!controller || controller == this) return;
    if (presented_) {
        BLOG(Warn, "a screen that already presents one cannot present another");
        return;
    }
    Window* w = hostWindow();
    // A screen outside any Window, such as one not placed yet, presents on the key window instead.
    if (!w) w = Window::keyWindow();
    if (!w) {
        BLOG(Error, "presenting a screen with no window");
        return;
    }
    w->present(this, controller, animated, std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    TK_REQUIRE_GUI_THREAD();
    // With nothing presented here, the first screen up the parent_ chain that was presented is the
    // target; a screen pushed inside a presented navigation controller therefore dismisses that
    // navigation controller.
    ViewController* target = presented_;
    if (!target) {
        for (ViewController* p = this; p; p = p->parent_) {
            if (p->presenting_) {
                target = p;
                break;
            }
        }
    }
    Window* w = target ? target->hostWindow() : nullptr;
    // With no target or no window, the completion still runs, synchronously.
    if (!w) {
        if (completion) completion();
        return;
    }
    w->dismiss(target, animated, std::move(completion));
}

void ViewController::setKeeper(QObject* keeper) {
    keeper_ = keeper;
    if (keeper)
        connect(keeper, &QObject::destroyed, this, [this] {
            if (!parentWidget()) deleteLater();
        });
}

// Each screen calls its own viewWillAppear or viewWillDisappear before its children's, and loads
// its view before it first appears. A call that finds the state already reached returns without
// telling the children.
void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (dying_) return;
    if (appearing) {
        loadViewIfNeeded();
        if (isOnScreen()) return;
        appearance_ = Appearance::Appearing;
        lastAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (!isOnScreen()) return;
        appearance_ = Appearance::Disappearing;
        lastAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto* child : appearanceChildren())
        if (child) child->beginAppearanceTransition(appearing, animated);
}

// The animated flag comes from the matching begin. Outside a transition nothing happens, and the
// children are not told either.
void ViewController::endAppearanceTransition() {
    if (dying_) return;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(lastAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(lastAnimated_);
    } else {
        return;
    }
    for (auto* child : appearanceChildren())
        if (child) child->endAppearanceTransition();
}

void ViewController::release(ViewController* controller) {
    if (!controller) return;
    // Hiding a screen that holds the focus would hand it to the next widget
    // of the window, say a text field of the screen below, which then starts
    // editing by itself. The focus leaves with the screen instead.
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == controller || controller->isAncestorOf(focused))) focused->clearFocus();
    controller->hide();
    // Cleared so that navigationController, tabBarController and the dismiss walk no longer reach
    // the old container.
    controller->parent_ = nullptr;
    if (controller->presenting_) {
        // The presenter's back link is cleared only if it still points at this screen.
        if (controller->presenting_->presented_ == controller)
            controller->presenting_->presented_ = nullptr;
        controller->presenting_ = nullptr;
    }
    if (controller->keeper_) {
        // Unparented so that deleting the old container does not take the kept screen with it; it
        // stays hidden.
        controller->setParent(nullptr);
        return;
    }
    // deleteLater rather than delete, because callers still on the stack, such as
    // Window::dismiss's loop or an animation's completion, keep using the pointer.
    controller->deleteLater();
}

void ViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before loading there are no children to place, so early resizes are not passed on.
    if (loaded_) layoutSubviews();
}

}  // namespace toolkit
