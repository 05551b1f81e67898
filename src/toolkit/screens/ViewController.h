#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace toolkit {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class Window;

// A screen. The widget is the screen's view; viewDidLoad runs once, before the
// screen first appears (or when loadViewIfNeeded is called). The containers
// (navigation controller, tab bar controller, window and modal presentation)
// tell a screen when it will and did appear and disappear, in that order,
// only while they are on screen themselves, and place its view: a screen lays
// out its own children (in resizeEvent or layoutSubviews), never its frame.
//
// A screen that leaves a container (popped, dismissed, replaced) is deleted
// soon after, unless a keeper holds it (setKeeper): then it lives, hidden and
// unparented, until it is shown again or the keeper goes.
class ViewController : public QWidget {
    Q_OBJECT
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    enum class TransitionStyle { CoverVertical, CrossDissolve };

    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return loaded_; }
    void loadViewIfNeeded();

    QString title() const;
    void setTitle(const QString& title);  // also the navigation and tab bar item's title
    NavigationItem* navigationItem();
    TabBarItem* tabBarItem();

    ViewController* parentViewController() const { return parent_; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    Window* hostWindow() const;

    // Modal presentation over the whole window.
    void presentViewController(ViewController* controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen presented, or, when it presented nothing,
    // the presented screen it is part of.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController* presentingViewController() const { return presenting_; }
    ViewController* presentedViewController() const { return presented_; }
    TransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(TransitionStyle style) { transitionStyle_ = style; }

    Appearance appearance() const { return appearance_; }
    bool isOnScreen() const;
    // True from the start of the screen's destruction on: it hears nothing
    // more of appearing or disappearing.
    bool isBeingDestroyed() const { return dying_; }

    void setKeeper(QObject* keeper);
    QObject* keeper() const { return keeper_; }

    // For containers.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    void setParentViewController(ViewController* parent) { parent_ = parent; }
    // Takes a screen out of its container: hidden, then deleted later or
    // handed back to its keeper.
    static void release(ViewController* controller);

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    // Places the children for the current size; runs on every resize.
    virtual void layoutSubviews() {}
    // The child screens that appear and disappear with this one.
    virtual QList<ViewController*> appearanceChildren() const { return {}; }

    void resizeEvent(QResizeEvent* event) override;

private:
    friend class Window;

    bool loaded_ = false;
    bool dying_ = false;
    bool lastAnimated_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    TransitionStyle transitionStyle_ = TransitionStyle::CoverVertical;
    QPointer<ViewController> parent_;
    QPointer<ViewController> presenting_;
    QPointer<ViewController> presented_;
    // What held the focus in the covered screen when this one was presented.
    QPointer<QWidget> focusBeforePresenting_;
    QPointer<QObject> keeper_;
    NavigationItem* navigationItem_ = nullptr;
    TabBarItem* tabBarItem_ = nullptr;
};

}  // namespace toolkit
