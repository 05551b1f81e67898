#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace toolkit {

class ViewController;

// A top-level window of the screen's size (toolkit::Screen) holding one root
// screen, the screens presented modally over it, the alert and sheet layer and
// a status bar strip. The root can be replaced at any time (login screen ->
// main tabs): the old root and everything presented over it disappear and are
// released.
class Window : public QWidget {
    Q_OBJECT
public:
    enum class StatusBarStyle { Default, LightContent };

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    ViewController* rootViewController() const;
    void setRootViewController(ViewController* root);

    // Shows the window and makes it the key window (where alerts go).
    void makeKeyAndVisible();
    static Window* keyWindow();
    static QList<Window*> windows();

    // The screen the user sees: the last one presented, else the root.
    ViewController* topViewController() const;
    QList<ViewController*> presentedViewControllers() const;

    // Modal presentation (ViewController::present/dismiss call these): the
    // presented screen covers the window; CoverVertical slides it up from the
    // bottom, CrossDissolve fades it in, in 0.3 s of clock time when animated.
    void present(ViewController* presenter, ViewController* controller, bool animated,
                 std::function<void()> completion);
    void dismiss(ViewController* controller, bool animated, std::function<void()> completion);

    // Widgets kept above every screen and sized to the window (alerts, sheets).
    void addOverlay(QWidget* overlay);

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void raiseLayers();
    void adoptFullSize(ViewController* controller);

    QPointer<ViewController> root_;
    QList<QPointer<ViewController>> presented_;
    QList<QPointer<QWidget>> overlays_;
    QWidget* statusBar_;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
};

}  // namespace toolkit
