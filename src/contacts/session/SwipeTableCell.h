#pragma once
#include "toolkit/core/Animator.h"
#include "toolkit/lists/TableViewCell.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;
class QPushButton;

// A table row that slides sideways to uncover buttons: dragging it right
// shows the left-hand buttons, dragging it left the right-hand ones; it
// snaps open or closed when let go. A desktop has no swipe, so the same
// buttons are also in the row's context menu (right click, the Menu key or
// Shift+F10), and with the row focused the Left key shows the right-hand
// buttons, Right the left-hand ones and Escape closes them.
//
// The row reports each change of its state, each button pressed (its index
// within its side) and each tap on its content through the virtual
// operations below. A tap on a row with open buttons closes them.
class SwipeTableCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    enum State { kClosed = 0, kLeftShown = 1, kRightShown = 2 };
    static constexpr double kButtonWidth = 90;
    static constexpr double kCloseDuration = 0.3;

    struct SwipeButton {
        QString title;
        QColor color;
    };

    explicit SwipeTableCell(const QString& reuseIdentifier);
    ~SwipeTableCell() override;

    // What slides: the row's own views go in here.
    QWidget* slidingView() const { return sliding_; }

    // The buttons are made when the row first slides open (or when asked
    // for): most rows are never swiped, and a button is costly to make.
    void setLeftButtons(const std::vector<SwipeButton>& buttons);
    void setRightButtons(const std::vector<SwipeButton>& buttons);
    int leftButtonCount() const { return static_cast<int>(leftLooks_.size()); }
    int rightButtonCount() const { return static_cast<int>(rightLooks_.size()); }
    QPushButton* leftButton(int index) const;
    QPushButton* rightButton(int index) const;
    // Whether the buttons have been made yet.
    bool hasButtonWidgets() const { return buttonsMade_; }
    void setLeftButtonTitle(int index, const QString& title);
    void setRightButtonTitle(int index, const QString& title);

    State swipeState() const { return state_; }
    // Opens one side (animated or at once); a side without buttons stays shut.
    void showButtons(State side, bool animated);
    // Closes the buttons in 0.3 s of clock time (whatever `animated` says);
    // nothing while a close is running. The state reads 0 at once.
    void hideUtilityButtonsAnimated(bool animated);
    bool isClosing() const { return closing_; }
    // Turns dragging (and the keyboard and menu) on or off.
    void setScrollViewScrollEnable(bool enabled);
    bool isScrollEnabled() const { return scrollEnabled_; }

    // The context menu's entries: the left-hand titles, then the right-hand.
    QStringList menuTitles() const;
    // Does what the context menu's entry at `index` does.
    void triggerMenuEntry(int index);

protected:
    // Draws the row's own parts on the sliding view, over its background.
    virtual void paintSlidingView(QPainter& painter) {}
    virtual void swipeStateChanged(State state) {}
    virtual void leftButtonPressed(int index) {}
    virtual void rightButtonPressed(int index) {}

    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* makeButton(const SwipeButton& look, bool leftSide, int index);
    void makeButtons();
    // Drops a side's button widgets and, once the buttons are made, makes
    // them again from that side's looks.
    void remakeButtons(bool leftSide);
    QPushButton* button(bool leftSide, int index) const;
    void setButtonTitle(bool leftSide, int index, const QString& title);
    void layoutButtons();
    double leftWidth() const { return kButtonWidth * leftLooks_.size(); }
    double rightWidth() const { return kButtonWidth * rightLooks_.size(); }
    void setOffset(double offset);
    void setState(State state);
    void slideTo(double offset, State state);

    QWidget* sliding_;
    std::vector<SwipeButton> leftLooks_;
    std::vector<SwipeButton> rightLooks_;
    bool buttonsMade_ = false;
    std::vector<QPushButton*> left_;
    std::vector<QPushButton*> right_;
    State state_ = kClosed;
    double offset_ = 0;
    bool closing_ = false;
    bool scrollEnabled_ = true;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
    double dragStart_ = 0;
    toolkit::AnimationId slide_ = 0;
};
