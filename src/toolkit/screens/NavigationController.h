#pragma once
#include "toolkit/core/Animator.h"
#include "toolkit/screens/ViewController.h"

namespace toolkit {

class NavigationBar;

// A stack of screens under a navigation bar. The top screen's view fills the
// area below the bar (the whole view while the bar is hidden); push slides
// the new screen in from the right, pop slides the top one out, each in 0.3 s
// of clock time when animated. The stack reads as changed at once; the
// appearance calls and the release of removed screens follow the slide.
// Screens removed from the stack are released (ViewController::release).
class NavigationController : public ViewController {
    Q_OBJECT
public:
    static constexpr double kTransitionDuration = 0.3;

    explicit NavigationController(ViewController* root = nullptr, QWidget* parent = nullptr);
    ~NavigationController() override;

    QList<ViewController*> viewControllers() const;
    void setViewControllers(const QList<ViewController*>& controllers, bool animated);
    ViewController* topViewController() const;
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

    virtual void pushViewController(ViewController* controller, bool animated);
    virtual ViewController* popViewControllerAnimated(bool animated);
    virtual QList<ViewController*> popToViewController(ViewController* controller, bool animated);
    virtual QList<ViewController*> popToRootViewControllerAnimated(bool animated);

    NavigationBar* navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    // True while a push or pop slides.
    bool isTransitioning() const;

protected:
    QList<ViewController*> appearanceChildren() const override;
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Direction { Push, Pop };
    void changeStack(const QList<ViewController*>& next, bool animated, Direction direction);
    void adopt(ViewController* controller);
    void showTopItem();
    QRect contentRect() const;

    QList<QPointer<ViewController>> stack_;
    NavigationBar* bar_;
    bool barHidden_ = false;
    AnimationId transition_ = 0;
};

}  // namespace toolkit
