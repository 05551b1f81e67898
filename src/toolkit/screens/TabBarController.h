#pragma once
#include "toolkit/screens/ViewController.h"

#include <functional>

class QToolButton;
class QLabel;

namespace toolkit {

// Screens side by side under a tab bar at the bottom: one button per screen
// (its tab bar item: title, image, selected image, badge), the selected
// screen's view above the bar. Buttons are "tabBarItem0", "tabBarItem1", ...
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QWidget* parent = nullptr);

    void setViewControllers(const QList<ViewController*>& controllers);
    QList<ViewController*> viewControllers() const;
    int selectedIndex() const { return selected_; }
    ViewController* selectedViewController() const;
    // An index outside the screens changes nothing.
    void setSelectedIndex(int index);
    // Called after the user (or setSelectedIndex) changed the selection.
    void setDidSelect(std::function<void(int)> didSelect) { didSelect_ = std::move(didSelect); }

    QWidget* tabBar() const { return bar_; }
    bool isTabBarHidden() const;
    void setTabBarHidden(bool hidden);

protected:
    QList<ViewController*> appearanceChildren() const override;
    void layoutSubviews() override;

private:
    void rebuildBar();
    void refreshButtons();

    QList<QPointer<ViewController>> controllers_;
    QWidget* bar_;
    QList<QToolButton*> buttons_;
    QList<QLabel*> badges_;
    int selected_ = -1;
    std::function<void(int)> didSelect_;
};

}  // namespace toolkit
