/*
 * A chat bubble view that opens the shared edit menu on a long press and reports the chosen entry
 * to its delegate. At most one MenuImageView is first responder at a time, held in a file-wide
 * pointer. Becoming first responder highlights the bubble; resigning clears the highlight and
 * hides the menu. Posting kCancelHighlighted makes the current holder resign. While no image is
 * shown, the view keeps a ChatBubbleView that its parent draws; it is rebuilt on frame, size and
 * image changes and re-placed on move, show, hide and parent changes.
 */
#include "general/bubble/MenuImageView.h"

#include "base/NotificationCenter.h"
#include "general/bubble/ChatBubbleView.h"
#include "general/bubble/EditMenu.h"
#include "general/categories/NSDateCategory.h"
#include "general/markup/MarkupServices.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/input/LongPressGestureRecognizer.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>

namespace {

MenuImageView*& current()
{
    // Set only by becomeFirstResponder and cleared by resignFirstResponder and the destructor, so
    // it never outlives the view it points at.
    static MenuImageView* view = nullptr;
    return view;
}

}  // namespace

MenuImageView::MenuImageView(QWidget* parent) : toolkit::ImageView(parent)
{
    longPress_ = new toolkit::LongPressGestureRecognizer(
        this, [this](toolkit::LongPressGestureRecognizer&, toolkit::LongPressGestureRecognizer::State state) {
            onLongPress(static_cast<int>(state));
        });
    base::NotificationCenter::defaultCenter().addObserver(
        kCancelHighlighted, [this](const base::Notification&) { resignFirstResponder(); }, this);
    maintainBubble();
}

MenuImageView::~MenuImageView()
{
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (current() == this) {
        current() = nullptr;
        // The menu's entries hold this view only through QPointer, and the menu is hidden so it
        // does not stay open over a bubble that is gone.
        EditMenu::shared().setMenuVisible(false);
    }
    // The shape, a child of this view, goes with it.
}

// ---- Frame, image and the bubble's shape ----

void MenuImageView::setFrame(const QRectF& frame)
{
    toolkit::setFrame(this, frame);
    maintainBubble();
}

void MenuImageView::setImage(const QImage& image)
{
    toolkit::ImageView::setImage(image);
    maintainBubble();
}

void MenuImageView::maintainBubble()
{
    // A view with an image draws no bubble. The mask is dropped and the shape hidden, but the
    // ChatBubbleView is kept for reuse.
    if (!image().isNull()) {
        if (bubble_) {
            bubble_->removeMask();
            bubble_->hide();
        }
        return;
    }
    if (!bubble_) {
        bubble_ = new ChatBubbleView(this);
    }
    // With no message the direction is 0, the own side, so the ear goes on the right.
    bubble_->setDirection(message_ ? static_cast<uint64_t>(message_->messageDirection) : 0);
    // The frame is this view's own bounds. setFrame rereads the font size and rebuilds the outline
    // only when the size, font size or direction has changed.
    bubble_->setFrame(QRectF(QPointF(0, 0), toolkit::frame(this).size()));
    placeBubble();
}

void MenuImageView::placeBubble()
{
    if (!bubble_ || !image().isNull()) {
        return;
    }
    // Drawn by the parent, below this view, so the ear may reach past this
    // view's edge.
    QWidget* host = parentWidget() ? parentWidget() : this;
    bubble_->setHost(host);
    // The origin is this view's position in its parent, so the shape follows the view as it moves.
    bubble_->setOwnerOrigin(host == this ? QPointF(0, 0) : toolkit::frame(this).topLeft());
    // isHidden reports only whether this view itself was hidden, not whether an ancestor was.
    bubble_->setVisible(host == this || !isHidden());
    bubble_->setHighlighted(highlighted_);
}

void MenuImageView::moveEvent(QMoveEvent* e)
{
    toolkit::ImageView::moveEvent(e);
    placeBubble();
}

void MenuImageView::resizeEvent(QResizeEvent* e)
{
    toolkit::ImageView::resizeEvent(e);
    maintainBubble();
}

void MenuImageView::showEvent(QShowEvent* e)
{
    toolkit::ImageView::showEvent(e);
    placeBubble();
}

void MenuImageView::hideEvent(QHideEvent* e)
{
    toolkit::ImageView::hideEvent(e);
    // A view that hosts its own shape paints nothing while hidden, so only a parent-hosted shape
    // needs hiding here.
    if (bubble_ && bubble_->host() != this && isHidden()) {
        bubble_->hide();
    }
}

bool MenuImageView::event(QEvent* e)
{
    const bool handled = toolkit::ImageView::event(e);
    // This runs after the base handler, so parentWidget() already returns the new parent and the
    // shape moves to that host.
    if (e->type() == QEvent::ParentChange) {
        placeBubble();
    }
    return handled;
}

// ---- First responder and highlight ----

MenuImageView* MenuImageView::firstResponder()
{
    return current();
}

bool MenuImageView::isFirstResponder() const
{
    return current() == this;
}

bool MenuImageView::becomeFirstResponder()
{
    TK_REQUIRE_GUI_THREAD();
    if (current() == this) {
        return true;
    }
    // The previous holder resigns first, which clears its highlight and hides the menu.
    if (current() && !current()->resignFirstResponder()) {
        return false;
    }
    current() = this;
    highlighted_ = true;
    if (bubble_) {
        bubble_->setHighlighted(true);
    }
    update();
    return true;
}

bool MenuImageView::resignFirstResponder()
{
    if (current() != this) {
        // A view that is not the holder has nothing to give up, and this counts as success.
        return true;
    }
    current() = nullptr;
    highlighted_ = false;
    if (bubble_) {
        bubble_->setHighlighted(false);
    }
    EditMenu::shared().setMenuVisible(false);
    update();
    return true;
}

void MenuImageView::cancelHighlighted()
{
    base::NotificationCenter::defaultCenter().post(kCancelHighlighted);
}

// ---- The menu ----

std::optional<QString> MenuImageView::titleForAction(int action)
{
    switch (action) {
    case kCopy: return QStringLiteral("拷贝");
    case kForward: return QStringLiteral("转发");
    case kDelete: return QStringLiteral("删除");
    case kWithdraw: return QStringLiteral("撤回");
    case kReply: return QStringLiteral("回复");
    case kFavourite: return QStringLiteral("收藏");
    default: return std::nullopt;
    }
}

bool MenuImageView::withdrawRuleHolds(const MessageFacts& message)
{
    auto session = MarkupServices::session();
    // The message is the user's when the sender equals the account's last jid, or equals the
    // "Name" field of that account's user row. An empty sender never counts.
    bool mine = !message.from.empty() && message.from == session->getLastJid();
    if (!mine && !message.from.empty()) {
        const base::Value row = session->getUserInfoByUserId(session->getLastJid());
        if (row.is_object()) {
            auto name = row.find("Name");
            mine = name != row.end() && name->is_string() && name->get<std::string>() == message.from;
        }
    }
    if (!mine) {
        return false;
    }
    const double earliest = NSDateCategory::dateWithMinutesBeforeNow(static_cast<int64_t>(kWithdrawMinutes));
    // The message may be withdrawn when its date is not earlier than the cut-off kWithdrawMinutes
    // before now; a date exactly at the cut-off still allows withdrawing.
    return !NSDateCategory::isEarlierThanDate(static_cast<double>(message.messageDate), earliest);
}

void MenuImageView::onLongPress(int state)
{
    if (state == static_cast<int>(toolkit::LongPressGestureRecognizer::State::Began) && canShowMenu_) {
        showCopyMenu();
    }
}

void MenuImageView::showCopyMenu()
{
    TK_REQUIRE_GUI_THREAD();
    // A second long press on the already highlighted view does nothing and leaves the menu as it
    // is.
    if (isFirstResponder() || !becomeFirstResponder()) {
        return;
    }
    std::vector<EditMenu::Item> items;
    const bool mayWithdraw = message_ && withdrawRuleHolds(*message_);
    for (int action : menuList_.value_or(std::vector<int>())) {
        const std::optional<QString> title = titleForAction(action);
        // Unknown numbers are dropped, and so is withdraw when the rule fails. For example, a
        // received voice message shows only delete and forward.
        if (!title || (action == kWithdraw && !mayWithdraw)) {
            continue;
        }
        // QPointer makes a chosen entry do nothing if this view was deleted while the menu was
        // open.
        QPointer<MenuImageView> self(this);
        auto run = [self, action] {
            if (!self) {
                return;
            }
            switch (action) {
            case kCopy: self->copyMethod(); break;
            case kForward: self->transmitMsg(); break;
            case kDelete: self->deleteMsg(); break;
            case kWithdraw: self->toWithdrawMsg(); break;
            case kReply: self->replyMsg(); break;
            case kFavourite: self->collectionMethod(); break;
            default: break;
            }
        };
        items.push_back(EditMenu::Item{*title, run});
    }
    EditMenu& menu = EditMenu::shared();
    if (menu.isMenuVisible()) {
        menu.setMenuVisible(false, true);
    }
    if (items.empty()) {
        return;  // stays highlighted until something resigns it
    }
    menu.setMenuItems(std::move(items));
    menu.update();
    // An empty rectangle puts the menu at this view's top-left, moved into the part still visible.
    menu.setTargetRect(QRectF(), this);
    // Closed without a choice, the menu takes the bubble's highlight with it.
    QPointer<MenuImageView> self(this);
    menu.setOnClose([self] {
        if (self) {
            self->resignFirstResponder();
        }
    });
    menu.setMenuVisible(true, true);
}

void MenuImageView::setClipboardWitxthText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void MenuImageView::report(int action)
{
    // The view resigns before the delegate runs, so the delegate finds the highlight cleared and
    // the menu hidden, for example when it deletes the message.
    resignFirstResponder();
    if (delegate_) {
        delegate_->onMenuActionWithType(action);
    }
}

void MenuImageView::copyMethod() { report(kCopy); }
void MenuImageView::transmitMsg() { report(kForward); }
void MenuImageView::deleteMsg() { report(kDelete); }
void MenuImageView::toWithdrawMsg() { report(kWithdraw); }
void MenuImageView::replyMsg() { report(kReply); }
void MenuImageView::collectionMethod() { report(kFavourite); }
