#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class ZarvoMainVC;

// A view of the main tabs (chat, contacts, explore, me), made by the
// subsystem that owns it through its seam. The main tab controller talks to
// every tab view through this.
class MainTabView : public QWidget {
    Q_OBJECT
public:
    explicit MainTabView(QWidget* parent = nullptr);

    ZarvoMainVC* rootViewController() const { return root_; }
    void setRootViewController(ZarvoMainVC* root) { root_ = root; }

    // The me tab hides the navigation bar and reloads its rows here.
    virtual void viewWillAppear(bool animated) {}
    // The chat tab: scroll to the next conversation with unread messages.
    virtual void scrollToNotReadMsg() {}
    // The chat tab: show or hide the connection overlay for the work state.
    virtual void updateNavBar() {}

    // Only a tab change shows or hides the tab itself; a screen pushed over
    // the tabs and popped again hides and shows it with them, which is not
    // a tab change.
    void setVisible(bool visible) override;

protected:
    // The tab was chosen, or another one was.
    virtual void tabDidShow() {}
    virtual void tabDidHide() {}

private:
    ZarvoMainVC* root_ = nullptr;  // not retained: the root owns its tab views
};

// What a tab shows before its subsystem is built: a line saying nothing is
// there yet.
class EmptyTabView : public MainTabView {
    Q_OBJECT
public:
    explicit EmptyTabView(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* empty_;
};
