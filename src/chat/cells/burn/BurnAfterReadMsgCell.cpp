/*
 * Draws a burn-after-read row as a fixed 200x50 bubble holding a flame icon and a notice label,
 * never the message content. The constructor adds the flame and the notice to the common views.
 * refreshUI switches both between the unread and the destroyed look by the message state, then
 * places them inside the bubble that SenderHeader positions. A tap on the bubble passes the
 * message to the screen's browserMessage.
 */
#include "chat/cells/burn/BurnAfterReadMsgCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/cells/burn/BurnAfterReadMessages.h"
#include "chat/cells/common/SendStateMarks.h"
#include "chat/cells/common/SenderHeader.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QLabel>

namespace {
const QSizeF kBurnBubbleSize(200, 50);
const QSizeF kFlameSize(23, 34);
}  // namespace

BurnAfterReadMsgCell::BurnAfterReadMsgCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    // With no delegate and no menu, a long press on the bubble does nothing. The tap recognizer
    // below routes taps to tapHandle instead.
    backView_->setDelegate(nullptr);
    backView_->setCanShowMenu(false);
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });
    flame_ = new toolkit::ImageView(UIImageBrom::imageWithName("fire_icon_receive.png"), contentView());
    flame_->setObjectName("flameView");
    flame_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    // The flame and the notice let mouse events through, so taps over them still reach the
    // bubble's recognizer.
    flame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice_ = new QLabel(contentView());
    notice_->setObjectName("noticeLabel");
    notice_->setFont(toolkit::Fonts::systemFont(15));
    notice_->setWordWrap(true);
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ClassPtr BurnAfterReadMsgCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<BurnAfterReadMsgCell>("BurnAfterReadMsgCell");
    return cls;
}

double BurnAfterReadMsgCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    // The extra 20 in a group chat is the room for the sender's name.
    return chatType == Message::kGroupChat ? 90 : 70;
}

void BurnAfterReadMsgCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    msgSendFailedImageView_->hide();
    backView_->setMenuActionTypeList(std::vector<int>{MenuImageView::kDelete});
    backView_->setMessage(factsOf(*m));
    const bool destroyed = BurnAfterReadMessages::isDestroyed(*m);
    notice_->setText(QString::fromUtf8(destroyed ? BurnAfterReadMessages::kDestroyedText
                                                 : BurnAfterReadMessages::kNoticeText));
    flame_->setImage(UIImageBrom::imageWithName(destroyed ? "fire_icon_fired.png" : "fire_icon_receive.png"));

    const std::optional<QRectF> placed =
        SenderHeader::placeBubble(nameLabel_, headView_, *m, chatType(), kBurnBubbleSize, frameWidth());
    // When SenderHeader gives no rectangle, nothing further is placed and the views keep their
    // previous frames.
    if (!placed) return;
    const QRectF bubble = *placed;
    const bool mine = m->messageDirection == Message::kMine;
    // Own bubbles inset the flame 5 from their left edge and received ones 10; for example, a
    // received bubble at x 60 puts the flame at x 70.
    const double flameInset = mine ? 5 : 10;
    const QColor color = mine ? UIColorUtility::rightBallocFontColor() : UIColorUtility::leftBallocFontColor();
    toolkit::setFrame(backView_, bubble);
    backView_->setImage(m->messageDirection == Message::kMine ? rightBallcoImage() : leftBallocImage());
    const QRectF flame(QPointF(bubble.left() + flameInset, bubble.top() + 5), kFlameSize);
    toolkit::setFrame(flame_, flame);
    // The notice starts 5 right of the flame and is 40 high, centred vertically. In the 50-high
    // bubble its top is bubble.top() + 5, and its width is 200 - 23 - 20 = 157.
    toolkit::setFrame(notice_, QRectF(flame.right() + 5, bubble.top() + (bubble.height() - 40) / 2,
                                      bubble.width() - kFlameSize.width() - 20, 40));
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::WindowText, color);
    notice_->setPalette(palette);
    // Both views are raised above the bubble, which shares their content view, so the bubble image
    // does not cover them.
    flame_->raise();
    notice_->raise();

    if (m->messageDirection == Message::kMine)
        SendStateMarks::show(m->messageState, SendStateMarks::besideBubble(bubble), actIndView_, msgSendFailedImageView_);
}

void BurnAfterReadMsgCell::tapHandle() {
    const MessagePtr& m = message();
    // Destroyed messages ignore taps. Only a delegate that is also a SingleChatCellDelegate can
    // open the viewer.
    if (!m || BurnAfterReadMessages::isDestroyed(*m)) return;
    auto* screen = dynamic_cast<SingleChatCellDelegate*>(delegate());
    if (!screen) return;
    // The wrapper moves into the body before the hand-over, so the screen finds it there whether
    // the message arrived live or came from the store.
    BurnAfterReadMessages::takeWrapperIntoBody(*m);
    screen->browserMessage(m, textCache_);
}
