/*
 * Implements a row whose content view slides horizontally over two rows of buttons. Mouse drags,
 * keys, the context menu and animations all move the row through setOffset, which positions the
 * sliding view, makes the button widgets on the first nonzero offset, and shows only the buttons
 * it has uncovered. slideTo and hideUtilityButtonsAnimated change the state as soon as they start,
 * then animate the offset. Each of them cancels the running slide_ first, so two animations never
 * fight over the offset. The closing_ flag blocks drags and showButtons until a close animation
 * ends.
 */
#include "contacts/session/SwipeTableCell.h"

#include "contacts/session/SwipeContentView.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/lists/TableView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Horizontal travel, in pixels, before a press becomes a drag; a shorter move is still a tap. For
// example, a press at x 100 moved to x 108 gives dx 8, so there is no drag.
constexpr double kDragThreshold = 10;

}  // namespace

SwipeTableCell::SwipeTableCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      sliding_(new SwipeContentView([this](QPainter& painter) { paintSlidingView(painter); }, this)) {
    // The row's views go into the sliding view; the plain content view
    // stays out of the way (a shown child costs every row its show).
    contentView()->hide();
    sliding_->setObjectName("swipeContent");
    // Mouse events pass through the sliding view to the cell, so the cell's own press, move and
    // release handlers see drags that start over the content.
    sliding_->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setBackgroundColor(sliding_, Qt::white);
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    // Clicking gives the row focus, which the Left, Right and Escape handling in keyPressEvent
    // needs.
    setFocusPolicy(Qt::ClickFocus);
}

SwipeTableCell::~SwipeTableCell() = default;

QPushButton* SwipeTableCell::makeButton(const SwipeButton& look, bool leftSide, int index) {
    auto* button = new QPushButton(look.title, this);
    // Names such as "leftButton0" and "rightButton2" give the side and the index within that side.
    button->setObjectName(QStringLiteral("%1Button%2").arg(leftSide ? "left" : "right").arg(index));
    button->setFont(toolkit::Fonts::systemFont(15));
    // Clicking a button leaves focus where it was, but the button can still be reached with Tab.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: %1; }")
                              .arg(look.color.name()));
    // The captured side and index decide which virtual the click reports, so the index always
    // matches the button's position in its looks.
    connect(button, &QPushButton::clicked, this, [this, leftSide, index] {
        if (leftSide) leftButtonPressed(index);
        else rightButtonPressed(index);
    });
    return button;
}

void SwipeTableCell::makeButtons() {
    // The flag is set before remakeButtons, because remakeButtons makes no widgets while it is
    // still false.
    if (buttonsMade_) return;
    buttonsMade_ = true;
    remakeButtons(true);
    remakeButtons(false);
    layoutButtons();
}

void SwipeTableCell::remakeButtons(bool leftSide) {
    std::vector<QPushButton*>& made = leftSide ? left_ : right_;
    // deleteLater frees a button only once control returns to the event loop, so each old button
    // is hidden at once to keep it off screen until then.
    for (auto* b : made) b->deleteLater(), b->hide();
    made.clear();
    // Before the first slide only the looks are stored; the widgets come later from makeButtons.
    if (!buttonsMade_) return;
    const std::vector<SwipeButton>& looks = leftSide ? leftLooks_ : rightLooks_;
    for (size_t i = 0; i < looks.size(); ++i) made.push_back(makeButton(looks[i], leftSide, static_cast<int>(i)));
}

void SwipeTableCell::setLeftButtons(const std::vector<SwipeButton>& buttons) {
    leftLooks_ = buttons;
    remakeButtons(true);
    layoutButtons();
}

void SwipeTableCell::setRightButtons(const std::vector<SwipeButton>& buttons) {
    rightLooks_ = buttons;
    remakeButtons(false);
    // With no right-hand buttons left, rightWidth becomes 0, so an open right side snaps shut at
    // once. The running slide is cancelled first so that it cannot move the row back.
    if (buttons.empty() && state_ == kRightShown) {
        toolkit::Animator::cancel(slide_);
        setOffset(0);
        setState(kClosed);
    }
    layoutButtons();
}

QPushButton* SwipeTableCell::button(bool leftSide, int index) const {
    // The index is checked against the looks, and makeButtons then builds the widgets on demand.
    // After that, each widget vector has exactly as many entries as its looks, so the lookup stays
    // in range.
    if (index < 0 || index >= (leftSide ? leftButtonCount() : rightButtonCount())) return nullptr;
    const_cast<SwipeTableCell*>(this)->makeButtons();
    return (leftSide ? left_ : right_)[static_cast<size_t>(index)];
}

QPushButton* SwipeTableCell::leftButton(int index) const { return button(true, index); }
QPushButton* SwipeTableCell::rightButton(int index) const { return button(false, index); }

void SwipeTableCell::setButtonTitle(bool leftSide, int index, const QString& title) {
    std::vector<SwipeButton>& looks = leftSide ? leftLooks_ : rightLooks_;
    if (index < 0 || static_cast<size_t>(index) >= looks.size()) return;
    looks[static_cast<size_t>(index)].title = title;
    // Once the buttons are made, the widgets mirror the looks one to one, so the same index names
    // the shown button.
    if (buttonsMade_) (leftSide ? left_ : right_)[static_cast<size_t>(index)]->setText(title);
}

void SwipeTableCell::setLeftButtonTitle(int index, const QString& title) { setButtonTitle(true, index, title); }
void SwipeTableCell::setRightButtonTitle(int index, const QString& title) { setButtonTitle(false, index, title); }

void SwipeTableCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    layoutButtons();
}

// Left buttons are laid out from x 0, each kButtonWidth wide; right buttons are packed against the
// right edge. For example, with width 400 and two right buttons, rightWidth is 180 and they sit at
// x 220 and x 310.
void SwipeTableCell::layoutButtons() {
    const int h = height();
    for (size_t i = 0; i < left_.size(); ++i)
        left_[i]->setGeometry(static_cast<int>(kButtonWidth * i), 0, static_cast<int>(kButtonWidth), h);
    for (size_t i = 0; i < right_.size(); ++i)
        right_[i]->setGeometry(static_cast<int>(width() - rightWidth() + kButtonWidth * i), 0,
                               static_cast<int>(kButtonWidth), h);
    // The sliding view is shifted by the offset and raised over the buttons. With offset 180 its
    // left edge is at 180, which uncovers two left buttons.
    sliding_->setGeometry(static_cast<int>(offset_), 0, width(), h);
    sliding_->raise();
    // Only the side being uncovered is visible: a positive offset shows the left buttons, a
    // negative one the right buttons.
    for (auto* b : left_) b->setVisible(offset_ > 0);
    for (auto* b : right_) b->setVisible(offset_ < 0);
}

// Every drag step and every animation frame passes through here; layoutSubviews also runs the base
// cell's layout before placing the buttons.
void SwipeTableCell::setOffset(double offset) {
    offset_ = offset;
    if (offset_ != 0) makeButtons();
    layoutSubviews();
}

void SwipeTableCell::setState(State state) {
    // Only a real change reaches swipeStateChanged.
    if (state == state_) return;
    state_ = state;
    swipeStateChanged(state);
}

// The new state is reported when the slide starts, not when it ends. Each frame interpolates from
// the offset at the start; for example, from -60 to -180 at t 0.5 gives -120.
void SwipeTableCell::slideTo(double offset, State state) {
    toolkit::Animator::cancel(slide_);
    const double from = offset_;
    setState(state);
    slide_ = toolkit::Animator::animate(this, kCloseDuration, toolkit::Animator::Curve::EaseOut,
                                        [this, from, offset](double t) { setOffset(from + (offset - from) * t); });
}

void SwipeTableCell::showButtons(State side, bool animated) {
    if (!scrollEnabled_ || closing_) return;
    // A side with no buttons has a target of 0 and is refused without any state change; kClosed
    // also has a target of 0, but it passes through and closes the row.
    const double target = side == kLeftShown ? leftWidth() : side == kRightShown ? -rightWidth() : 0;
    if (side != kClosed && target == 0) return;
    if (animated) {
        slideTo(target, side);
    } else {
        toolkit::Animator::cancel(slide_);
        setState(side);
        setOffset(target);
    }
}

void SwipeTableCell::hideUtilityButtonsAnimated(bool) {
    if (closing_) return;
    // The flag stays set until the animation's completion callback clears it, so a second close, a
    // drag, or showButtons during the close does nothing.
    closing_ = true;
    toolkit::Animator::cancel(slide_);
    const double from = offset_;
    setState(kClosed);
    // Each frame scales the starting offset down toward 0; from 180 at t 0.5 the offset is 90.
    slide_ = toolkit::Animator::animate(
        this, kCloseDuration, toolkit::Animator::Curve::EaseOut, [this, from](double t) { setOffset(from * (1 - t)); },
        [this](bool) { closing_ = false; });
}

void SwipeTableCell::setScrollViewScrollEnable(bool enabled) { scrollEnabled_ = enabled; }

QStringList SwipeTableCell::menuTitles() const {
    QStringList titles;
    for (const auto& b : leftLooks_) titles << b.title;
    for (const auto& b : rightLooks_) titles << b.title;
    return titles;
}

// Menu entries list the left buttons first, then the right buttons. With 2 left and 3 right
// buttons, index 3 calls rightButtonPressed(1), and index 5 or more does nothing.
void SwipeTableCell::triggerMenuEntry(int index) {
    if (index < 0) return;
    if (index < leftButtonCount()) {
        leftButtonPressed(index);
    } else if (index - leftButtonCount() < rightButtonCount()) {
        rightButtonPressed(index - leftButtonCount());
    }
}

void SwipeTableCell::mousePressEvent(QMouseEvent* event) {
    // Presses of other mouse buttons are accepted here and never reach the base cell's press
    // handling.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position();
    // The drag continues from the offset at the press. An open row at 180 dragged 50 to the left
    // moves to 130.
    dragStart_ = offset_;
    // A grey background marks the press; mouseReleaseEvent restores white.
    toolkit::setBackgroundColor(sliding_, toolkit::rgba(0xD1D1D1));
    toolkit::TableViewCell::mousePressEvent(event);
}

void SwipeTableCell::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !scrollEnabled_ || closing_) return;
    const double dx = event->position().x() - pressAt_.x();
    // Once the threshold is crossed, dragging stays on, even if the pointer comes back within 10
    // pixels.
    if (!dragging_ && std::abs(dx) < kDragThreshold) return;
    dragging_ = true;
    toolkit::Animator::cancel(slide_);
    // With leftWidth 90 and rightWidth 180, dx 250 from 0 stops at 90 and dx -300 stops at -180.
    setOffset(std::clamp(dragStart_ + dx, -rightWidth(), leftWidth()));
}

void SwipeTableCell::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool wasDragging = dragging_;
    pressed_ = dragging_ = false;
    toolkit::setBackgroundColor(sliding_, Qt::white);
    if (wasDragging) {
        // A side opens when it has been dragged past half its width. With leftWidth 180, offset
        // 100 opens the left side and offset 80 closes the row.
        if (offset_ > leftWidth() / 2 && leftWidth() > 0) slideTo(leftWidth(), kLeftShown);
        else if (offset_ < -rightWidth() / 2 && rightWidth() > 0) slideTo(-rightWidth(), kRightShown);
        else slideTo(0, kClosed);
        return;
    }
    // A tap on an open row only closes it; the base cell never sees that tap.
    if (state_ != kClosed) {
        hideUtilityButtonsAnimated(true);
        return;
    }
    toolkit::TableViewCell::mouseReleaseEvent(event);
}

void SwipeTableCell::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is turned off together with dragging. WA_DeleteOnClose frees each menu once it
    // closes.
    if (!scrollEnabled_) return;
    const QStringList titles = menuTitles();
    if (titles.isEmpty()) return;
    auto* menu = new QMenu(this);
    menu->setObjectName("swipeMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < titles.size(); ++i) {
        QAction* action = menu->addAction(titles[i]);
        connect(action, &QAction::triggered, this, [this, i] { triggerMenuEntry(i); });
    }
    menu->popup(event->globalPos());
    event->accept();
}

void SwipeTableCell::keyPressEvent(QKeyEvent* event) {
    if (!scrollEnabled_) {
        toolkit::TableViewCell::keyPressEvent(event);
        return;
    }
    // The Left key slides the row left, which reveals the right-hand buttons, or it closes an open
    // left side; the Right key mirrors this. Handled keys are accepted even when nothing moves,
    // for example Escape on a closed row.
    switch (event->key()) {
    case Qt::Key_Left:
        if (state_ == kLeftShown) hideUtilityButtonsAnimated(true);
        else showButtons(kRightShown, true);
        break;
    case Qt::Key_Right:
        if (state_ == kRightShown) hideUtilityButtonsAnimated(true);
        else showButtons(kLeftShown, true);
        break;
    case Qt::Key_Escape:
        if (state_ != kClosed) hideUtilityButtonsAnimated(true);
        break;
    default:
        toolkit::TableViewCell::keyPressEvent(event);
        return;
    }
    event->accept();
}
