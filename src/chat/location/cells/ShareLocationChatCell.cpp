/*
 * Lays out a fixed 170×40 bubble for a location-share start message, with a title label and an
 * icon placed side by side and mirrored by message direction. The constructor builds both subviews
 * once. refreshUI() repositions and recolours them from the current message each time it runs. It
 * is rerun both by the send-acknowledgement observer and by msgDidSendNotificationHandle when an
 * acknowledgement updates the message.
 */
#include "chat/location/cells/ShareLocationChatCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/cells/common/SendAcknowledgement.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

namespace {
constexpr double kShareBubbleWidth = 170;
constexpr double kShareBubbleHeight = 40;
}  // namespace

ShareLocationChatCell::ShareLocationChatCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    // An empty action list leaves the bubble with no menu entries.
    backView()->setMenuActionTypeList(std::vector<int>{});
    titleLabel_ = new QLabel(QString::fromUtf8(kTitle), contentView());
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setFont(toolkit::Fonts::systemFont(15));
    titleLabel_->setAttribute(Qt::WA_TranslucentBackground);
    imageView_ = new toolkit::ImageView(UIImageBrom::imageWithName(kIcon), contentView());
    imageView_->setObjectName("imageView");
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The first lambda reads the cell's current message when an acknowledgement arrives. The
    // second redraws the cell.
    SendAcknowledgement::observe(this, [this] { return message(); }, [this] { refreshUI(); });
}

// Unregisters the cell from the default notification center so that no notification reaches it
// after destruction.
ShareLocationChatCell::~ShareLocationChatCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr ShareLocationChatCell::classInfo() {
    // Built once on the first call; every later call returns the same description.
    static const ClassPtr cls = MsgCellClass::describe<ShareLocationChatCell>(kClassName);
    return cls;
}

double ShareLocationChatCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    return chatType == Message::kGroupChat ? 80 : 60;
}

void ShareLocationChatCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    msgSendFailedImageView()->hide();
    // When extendInformation is present it replaces the message text before the bubble receives
    // the message's facts.
    if (!m->extendInformation.empty()) m->message = m->extendInformation;
    backView()->setMessage(factsOf(*m));
    // The bubble is sized first because the frame read on the next line drives all placement
    // below.
    setBackViewWithWidth(kShareBubbleWidth, kShareBubbleHeight);
    const QRectF bubble = toolkit::frame(backView());
    QPalette palette = titleLabel_->palette();
    if (m->messageDirection == Message::kMine) {
        // For your own messages, the title starts 10 points inside the bubble and is 120 points
        // wide. The 30-point icon follows it, ending 10 points before the bubble's right edge (10
        // + 120 + 30 = 160 of 170).
        const QRectF title(bubble.left() + 10, 5, bubble.width() - 50, bubble.height());
        toolkit::setFrame(titleLabel_, title);
        toolkit::setFrame(imageView_, QRectF(title.right(), bubble.top() + 5, 30, 30));
        palette.setColor(QPalette::WindowText, UIColorUtility::rightBallocFontColor());
    } else {
        // In group chats the sender's name sits above the bubble, which is why those rows are 80
        // points tall instead of 60.
        if (chatType() == Message::kGroupChat) toolkit::setFrame(nameLabel(), QRectF(60, 5, 100, 20));
        // For received messages the order is mirrored: the icon sits at +10 and the title starts
        // right after it at +40.
        const QRectF icon(bubble.left() + 10, bubble.top() + 5, 30, 30);
        toolkit::setFrame(imageView_, icon);
        toolkit::setFrame(titleLabel_, QRectF(icon.right(), bubble.top(), bubble.width() - 50, bubble.height()));
        palette.setColor(QPalette::WindowText, UIColorUtility::leftBallocFontColor());
    }
    titleLabel_->setPalette(palette);
    // Raised so that the bubble's back view, resized above, does not cover them.
    titleLabel_->raise();
    imageView_->raise();
}

void ShareLocationChatCell::msgDidSendNotificationHandle(const base::Value& object) {
    const MessagePtr& m = message();
    // The cell redraws only when apply() reports that the acknowledged id matched and changed this
    // message.
    if (m && SendAcknowledgement::apply(PayloadJson::text(object, "messageId"), *m)) refreshUI();
}
