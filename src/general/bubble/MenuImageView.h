#pragma once
#include "general/bubble/ChatBubbleView.h"
#include "general/markup/MessageFacts.h"
#include "toolkit/drawing/ImageView.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace toolkit {
class LongPressGestureRecognizer;
}

// Receives the entry chosen in a bubble's long-press menu.
class MenuImageViewDelegate {
public:
    virtual ~MenuImageViewDelegate() = default;
    // The entry's number (MenuImageView::MenuAction).
    virtual void onMenuActionWithType(int type) { (void)type; }
};

// The bubble of every message cell. Without an image it carries a
// ChatBubbleView (the rounded shape with its ear, in the user's bubble
// colour). A long press opens the edit menu with the entries the cell chose
// by number, in its order; the chosen number goes to the delegate, which
// carries it out. Main thread.
class MenuImageView : public toolkit::ImageView {
    Q_OBJECT
public:
    enum MenuAction : int { kCopy = 0, kForward = 1, kDelete = 3, kWithdraw = 4, kReply = 7, kFavourite = 8 };
    // Posted to close every open menu and drop every bubble's highlight.
    static constexpr const char* kCancelHighlighted = "MenuImageViewCancelHightlighted";
    // A message may be withdrawn this long after it was sent.
    static constexpr double kWithdrawMinutes = 2;

    explicit MenuImageView(QWidget* parent = nullptr);
    ~MenuImageView() override;

    MenuImageViewDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(MenuImageViewDelegate* delegate) { delegate_ = delegate; }
    // The cells keep the message body here; the menu does not read it.
    QString text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    // Its direction shapes the bubble; sender and date decide the withdraw
    // entry. Set it before the frame.
    const std::optional<MessageFacts>& message() const { return message_; }
    void setMessage(std::optional<MessageFacts> message) { message_ = std::move(message); }
    // The entries wanted, in display order; none: no menu.
    const std::optional<std::vector<int>>& menuActionTypeList() const { return menuList_; }
    void setMenuActionTypeList(std::optional<std::vector<int>> list) { menuList_ = std::move(list); }
    bool canShowMenu() const { return canShowMenu_; }
    void setCanShowMenu(bool can) { canShowMenu_ = can; }

    // The frame in the parent's coordinates, then the bubble's shape.
    void setFrame(const QRectF& frame);
    void setImage(const QImage& image);
    ChatBubbleView* bubbleView() const { return bubble_; }
    toolkit::LongPressGestureRecognizer* longPressRecognizer() const { return longPress_; }

    // Builds and shows the menu; a view already first responder keeps its menu.
    void showCopyMenu();

    bool canBecomeFirstResponder() const { return true; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    bool isHighlighted() const { return highlighted_; }
    static MenuImageView* firstResponder();

    // Closes every open menu and drops every highlight.
    static void cancelHighlighted();
    void setClipboardWitxthText(const QString& text);

    // The menu's actions: each closes the menu and reports its number.
    void copyMethod();
    void transmitMsg();
    void deleteMsg();
    void toWithdrawMsg();
    void replyMsg();
    void collectionMethod();

    // The user sent it (by jid, or by the name of the user's own row), at
    // most two minutes ago (a date in the future counts as recent).
    static bool withdrawRuleHolds(const MessageFacts& message);
    // The entry title of a number, or nothing for numbers without an entry.
    static std::optional<QString> titleForAction(int action);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void maintainBubble();
    void placeBubble();
    void report(int action);
    void onLongPress(int state);

    MenuImageViewDelegate* delegate_ = nullptr;
    QString text_;
    std::optional<MessageFacts> message_;
    std::optional<std::vector<int>> menuList_;
    bool canShowMenu_ = true;
    bool highlighted_ = false;
    QPointer<ChatBubbleView> bubble_;
    toolkit::LongPressGestureRecognizer* longPress_ = nullptr;
};
