/*
 * Draws the window shake as a fixed 120 x 40 bubble that holds a flag image and a title. The
 * constructor removes the bubble's delegate, menu actions and menu. refreshUI hides the failure
 * mark, stops the spinner and lets SenderHeader place the bubble, the name and the avatar; then it
 * lays out the flag and the title inside the bubble.
 */
#include "chat/cells/notice/ShockMsgCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/cells/common/SenderHeader.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

namespace {
constexpr double kFlagSide = 24;
const QSizeF kShakeBubbleSize(120, 40);
}  // namespace

ShockMsgCell::ShockMsgCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    backView_->setDelegate(nullptr);
    backView_->setMenuActionTypeList(std::nullopt);
    backView_->setCanShowMenu(false);
    flag_ = new toolkit::ImageView(UIImageBrom::imageWithName("chat_receive_shake.png"), contentView());
    flag_->setObjectName("flagView");
    flag_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    title_ = new QLabel(contentView());
    title_->setObjectName("titleLabel");
    title_->setFont(toolkit::Fonts::systemFont(15));
    title_->setWordWrap(true);
    // Title and flag let presses pass through to the widgets beneath them.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    flag_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ClassPtr ShockMsgCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<ShockMsgCell>("ShockMsgCell");
    return cls;
}

double ShockMsgCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    // Only the chat type counts: own rows in a group chat get the same 80 as received ones.
    return chatType == Message::kGroupChat ? 80 : 60;
}

void ShockMsgCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    title_->setText(QString::fromUtf8(kTitle));
    backView_->setMessage(factsOf(*m));
    flag_->setImage(UIImageBrom::imageWithName("chat_receive_shake.png"));
    msgSendFailedImageView_->hide();
    actIndView_->stopAnimating();
    const std::optional<QRectF> placed =
        SenderHeader::placeBubble(nameLabel_, headView_, *m, chatType(), kShakeBubbleSize, frameWidth());
    // When SenderHeader gives no frame, the method returns and the bubble, flag and title keep
    // their earlier frames.
    if (!placed) return;
    const QRectF bubble = *placed;
    const bool mine = m->messageDirection == Message::kMine;
    // The flag sits 10 in from the bubble's left on own rows and 20 in on others, centred
    // vertically at (40 - 24) / 2 = 8 below the top.
    const double flagInset = mine ? 10 : 20;
    const QColor color = mine ? UIColorUtility::rightBallocFontColor() : UIColorUtility::leftBallocFontColor();
    toolkit::setFrame(backView_, bubble);
    backView_->setImage(QImage());
    const QRectF flag(bubble.left() + flagInset, bubble.top() + (bubble.height() - kFlagSide) / 2, kFlagSide,
                      kFlagSide);
    toolkit::setFrame(flag_, flag);
    // The title starts 5 right of the flag and is 120 - 24 - 20 = 76 wide and 40 high, so it fills
    // the bubble's height.
    toolkit::setFrame(title_, QRectF(flag.right() + 5, bubble.top() + (bubble.height() - 40) / 2,
                                     bubble.width() - kFlagSide - 20, 40));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, color);
    title_->setPalette(palette);
    // Raised on each refresh so they stay above their sibling widgets.
    flag_->raise();
    title_->raise();
}
