/*
 * Lays out and draws one text message for the chat screen's tests. The static
 * getCellCacheByMessage sizes a message into a TextCellCache, and the screen hands that cache back
 * through setTextCache. refreshUI then places the bubble, the label and the send-state marks from
 * the message, the cache and the frame width, so all three setters must run before it. Taps on the
 * failed mark post a resend notification. Bubble menu actions either copy the text or go to the
 * delegate.
 */
#include "StandInTextCell.h"

#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/markup/CTLabel.h"
#include "general/markup/ChatFontSize.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include "base/NotificationCenter.h"

#include <cmath>

// Cells are reused, so the constructor only builds the subviews once and hides the failed mark;
// refreshUI decides what shows for each message. The object names let tests find the subviews by
// the same names the chat layer's cells use.
StandInTextCell::StandInTextCell(const QString& reuseIdentifier) : ChatTextCell(reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
    bubble_ = new MenuImageView(contentView());
    bubble_->setObjectName("backView");
    bubble_->setDelegate(this);
    label_ = new CTLabel(bubble_);
    label_->setObjectName("textLabel");
    spinner_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, contentView());
    spinner_->setObjectName("actIndView");
    failed_ = new toolkit::ImageView(UIImageBrom::imageWithName("tips_message_failed.png"), contentView());
    failed_->setObjectName("msgSendFailedImageView");
    failed_->hide();
    // The state is checked when the tap happens, not when the cell was laid out, so a message that
    // left the failed state since then posts nothing. The notification carries the message itself
    // as its sender.
    new toolkit::TapGestureRecognizer(failed_, [this](toolkit::TapGestureRecognizer&) {
        if (message_ && message_->messageState == Message::kFailed)
            base::NotificationCenter::defaultCenter().post(base::Notification{
                ZarvoMsgBaloonBaseCell::kXmppStreamReSendMessage, nullptr, base::Value::object(), message_});
    });
}

TextCellCachePtr StandInTextCell::getCellCacheByMessage(const Message& message) {
    auto facts = ZarvoMsgBaloonBaseCell::factsOf(message);
    // A message with no text gets a fixed 30 by 40 size and is never typeset.
    if (facts.message.empty()) {
        auto empty = std::make_shared<TextCellCache>();
        empty->textSize = QSizeF(30, 0);
        empty->CellSize = QSizeF(30, 40);
        return empty;
    }
    // The text may take 240/320 of the application frame's width, for example 240 points on a
    // 320-point frame or 281.25 on a 375-point one.
    const double limit = toolkit::Screen::applicationFrame().width() * 240 / 320;
    auto cache = TextCellCache::build(facts, toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 2), limit);
    // floor(x + 1) rounds each side up to whole points, and 3 more points go on the height. For
    // example, a 100.3 by 20.6 text becomes 101 by 24, and its row becomes 54 high. Widths under
    // 30 are raised to 30.
    const double w = std::floor(cache->textSize.width() + 1);
    const double h = std::floor(cache->textSize.height() + 1) + 3;
    cache->textSize = QSizeF(std::max(w, 30.0), h);
    cache->CellSize = QSizeF(std::max(w, 30.0), h + 30);
    return cache;
}

QWidget* StandInTextCell::contentLabel() const { return label_; }

int StandInTextCell::indexForCellImagesAtLocation(const QPointF& point) const {
    return static_cast<int>(label_->indexForCellImagesAtLocation(point));
}

QRectF StandInTextCell::getCellBackViewFrame() const { return toolkit::frame(bubble_); }

void StandInTextCell::refreshUI() {
    if (!message_ || !cache_) return;
    bubble_->setMenuActionTypeList(std::vector<int>{MenuImageView::kCopy, MenuImageView::kDelete,
                                                    MenuImageView::kWithdraw, MenuImageView::kForward});
    bubble_->setText(QString::fromStdString(message_->message));
    bubble_->setMessage(ZarvoMsgBaloonBaseCell::factsOf(*message_));
    const double w = cache_->textSize.width();
    // The bubble is 10 points shorter than the row and 25 points wider than the text. An own
    // bubble is right-aligned 5 points from the frame's edge: a 101-point text on a 320 frame puts
    // it at x = 320 - 5 - 126 = 189.
    const double bubbleHeight = cache_->CellSize.height() - 10;
    const bool own = message_->messageDirection == Message::kMine;
    const QRectF bubble(own ? frameWidth_ - 5 - (w + 25) : 5, 5, w + 25, bubbleHeight);
    bubble_->setFrame(bubble);
    label_->setTextColor(own ? UIColorUtility::rightBallocFontColor() : UIColorUtility::leftBallocFontColor());
    // Both marks are reset before the state is read, because a reused cell may still show the
    // marks of its last message.
    failed_->hide();
    spinner_->stopAnimating();
    // Only own messages get a mark. It is 30 points square, sits just left of the bubble, and its
    // bottom is 5 points above the bubble's bottom.
    if (own && message_->messageState == Message::kSending) {
        toolkit::setFrame(spinner_, bubble.left() - 30, bubble.bottom() - 35, 30, 30);
        spinner_->show();
        spinner_->startAnimating();
    } else if (own && message_->messageState == Message::kFailed) {
        toolkit::setFrame(failed_, bubble.left() - 30, bubble.bottom() - 35, 30, 30);
        failed_->show();
    }
    // With no attributed text, the label is collapsed to an empty frame and showIn is not run.
    if (cache_->attString.isEmpty()) {
        toolkit::setFrame(label_, 0, 0, 0, 0);
        return;
    }
    toolkit::setFrame(label_, own ? 10 : 15, 12, w, bubbleHeight - 20);
    // The delegate hears about the cache only when showIn returns true and a delegate is set.
    if (cache_->showIn(*label_) && delegate_) delegate_->updateTextCache(message_->messageId(), cache_);
}

void StandInTextCell::onMenuActionWithType(int type) {
    // Copy works on the raw message text. Forward, delete and withdraw go to the delegate with the
    // message, and only if a delegate is set.
    if (type == MenuImageView::kCopy) {
        bubble_->setClipboardWitxthText(QString::fromStdString(message_->message));
    } else if ((type == MenuImageView::kForward || type == MenuImageView::kDelete || type == MenuImageView::kWithdraw) &&
               delegate_) {
        delegate_->processEvent(type, message_);
    }
}
