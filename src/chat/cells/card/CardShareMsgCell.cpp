/*
 * Draws a contact-card bubble and handles its two taps. refreshUI reads the card's user id through
 * cardUserId and looks that user up in the IM manager for name, description and avatar. It then
 * places the bubble through SenderHeader and lays out the title, split line, avatar and texts as
 * offsets from the bubble's rectangle. A tap on the bubble pushes the user's card onto the owner's
 * navigation stack; a tap on the failed mark rewrites the message and posts a resend request.
 */
#include "chat/cells/card/CardShareMsgCell.h"

#include "app/seams/ContactsScreens.h"
#include "chat/base/MsgCellClass.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/CellLabels.h"
#include "chat/cells/common/SendAcknowledgement.h"
#include "chat/cells/common/SendStateMarks.h"
#include "chat/cells/common/SenderHeader.h"
#include "general/bubble/BubbleMenuLists.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/ContactCardPayload.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QLabel>

namespace {

// Fixed size handed to SenderHeader::placeBubble; every frame in refreshUI is an offset from the
// rectangle it returns.
const QSizeF kCardBubbleSize(300, 100);

// Wrapping labels align to the top so extra lines grow downward; single-line labels centre
// vertically in their frame.
QLabel* contactCardLabel(QWidget* parent, const char* name, double size, bool wraps) {
    QLabel* label = CellLabels::make(parent, name, toolkit::Fonts::systemFont(size));
    label->setWordWrap(wraps);
    label->setAlignment(Qt::AlignLeft | (wraps ? Qt::AlignTop : Qt::AlignVCenter));
    return label;
}

}  // namespace

CardShareMsgCell::CardShareMsgCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    CellActions::applyMenu(backView_, BubbleMenuLists::Cell::WithoutList);
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });
    // The failed mark rebuilds the card before it asks for the resend: a
    // mark of this cell's own in place of the base's.
    msgSendFailedImageView_->deleteLater();
    // This failed mark gets its own recognizer below, which runs tapGesHandle.
    msgSendFailedImageView_ = new toolkit::ImageView(UIImageBrom::imageWithName("tips_message_failed.png"), contentView());
    msgSendFailedImageView_->setObjectName("msgSendFailedImageView");
    msgSendFailedImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    msgSendFailedImageView_->hide();
    new toolkit::TapGestureRecognizer(msgSendFailedImageView_, [this](toolkit::TapGestureRecognizer&) { tapGesHandle(); });

    QWidget* content = contentView();
    title_ = contactCardLabel(content, "titleLabel", 13, true);
    title_->setText(QString::fromUtf8(kTitle));
    CellLabels::setTextColor(title_, UIColorUtility::zarvoTextLightColor());
    split_ = new QWidget(content);
    split_->setObjectName("splitLine");
    toolkit::setBackgroundColor(split_, UIColorUtility::zarvoSplitLineColor());
    cardAvatar_ = new toolkit::ImageView(UIImageBrom::imageWithName("lbsshare_icon@2x.png"), content);
    cardAvatar_->setObjectName("cardAvatar");
    cardAvatar_->setCornerRadius(30);
    // Transparent to the mouse, so a click on the avatar reaches the widget beneath instead of
    // stopping at the image.
    cardAvatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardName_ = contactCardLabel(content, "cardNameLabel", 15, false);
    cardDesc_ = contactCardLabel(content, "cardDescLabel", 12, true);
    // The first lambda reads message() each time it is called, so a reused cell answers for its
    // current message and reruns refreshUI.
    SendAcknowledgement::observe(this, [this] { return message(); }, [this] { refreshUI(); });
}

CardShareMsgCell::~CardShareMsgCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr CardShareMsgCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<CardShareMsgCell>("CardShareMsgCell");
    return cls;
}

double CardShareMsgCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    return chatType == Message::kGroupChat ? 140 : 120;
}

// Mutates its argument: a non-empty extend information overwrites the body, so the JSON is in the
// body afterwards; an empty one leaves the body as stored. Example: extendInformation
// {"userId":"u1"} makes the body that JSON and returns "u1".
std::string CardShareMsgCell::cardUserId(Message& message) {
    if (!message.extendInformation.empty()) message.message = message.extendInformation;
    return ContactCardPayload::fromJson(message.message).userId;
}

void CardShareMsgCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    // Hidden first because SendStateMarks::show below runs only for own messages and only once a
    // bubble is placed, so a reused cell would otherwise keep an old mark.
    msgSendFailedImageView_->hide();
    backView_->setMessage(factsOf(*m));

    const std::string userId = cardUserId(*m);
    const std::shared_ptr<KX_IMManager> im = KX_IMManager::sharedInstance();
    // An empty id skips the lookup, and name and description are read from an empty Value.
    const base::Value user = userId.empty() ? base::Value() : im->getUserInfoByName(userId);
    const std::string name = PayloadJson::text(user, "Name");
    cardName_->setText(QString::fromStdString(name));
    cardDesc_->setText(QString::fromStdString(PayloadJson::text(user, "DescInfo")));
    // An empty name asks for the avatar with nullopt rather than an empty string; a null image
    // falls back to default_header.
    QImage avatar = QtImGraphics::imageOf(im->getUserHeaderImageByName(name.empty() ? std::nullopt
                                                                                    : std::optional<std::string>(name)));
    if (avatar.isNull()) avatar = UIImageBrom::imageWithName("default_header");
    cardAvatar_->setImage(avatar);

    const std::optional<QRectF> placed =
        SenderHeader::placeBubble(nameLabel_, headView_, *m, chatType(), kCardBubbleSize, frameWidth());
    // With no placed bubble the texts and avatar are already set, but no frame moves.
    if (!placed) return;
    const QRectF bubble = *placed;
    const bool mine = m->messageDirection == Message::kMine;
    toolkit::setFrame(title_, QRectF(bubble.left() + (mine ? 10 : 15), bubble.top() + 5, bubble.width() - 20, 20));
    const QColor color = mine ? UIColorUtility::rightBallocFontColor() : UIColorUtility::leftBallocFontColor();
    toolkit::setFrame(backView_, bubble);
    backView_->setImage(m->messageDirection == Message::kMine ? rightBallcoImage() : leftBallocImage());
    const QRectF title = toolkit::frame(title_);
    toolkit::setFrame(split_, QRectF(title.left(), title.bottom(), title.width(), 0.5));
    const QRectF avatarFrame(title.left(), title.bottom() + 5, 60, 60);
    toolkit::setFrame(cardAvatar_, avatarFrame);
    QRectF nameFrame;
    // Example for an own bubble at x 50, width 300: the title starts at 60, the avatar spans 60 to
    // 120, and the name starts at 130 (bubble left + 80) with width 200.
    if (m->messageDirection == Message::kMine)
        nameFrame = QRectF(bubble.left() + 80, avatarFrame.top(), bubble.width() - 100, 20);
    else
        nameFrame = QRectF(avatarFrame.right() + 10, avatarFrame.top(), bubble.width() - 10 - avatarFrame.right(), 20);
    toolkit::setFrame(cardName_, nameFrame);
    toolkit::setFrame(cardDesc_, QRectF(nameFrame.left(), nameFrame.bottom() + 5, nameFrame.width(), 35));
    for (QLabel* label : {title_, cardName_, cardDesc_}) CellLabels::setTextColor(label, color);
    toolkit::setBackgroundColor(split_, color);
    // Raised so the card's widgets draw above the bubble image.
    for (QWidget* w : std::initializer_list<QWidget*>{title_, split_, cardAvatar_, cardName_, cardDesc_}) w->raise();
    if (m->messageDirection == Message::kMine)
        SendStateMarks::show(m->messageState, SendStateMarks::besideBubble(bubble), actIndView_, msgSendFailedImageView_);
}

void CardShareMsgCell::tapHandle() {
    const MessagePtr& m = message();
    toolkit::ViewController* owner = owerViewController();
    if (!m || !owner) return;
    toolkit::NavigationController* navigation = owner->navigationController();
    if (!navigation) return;
    const std::shared_ptr<KX_IMManager> im = KX_IMManager::sharedInstance();
    // Reads the body directly rather than through cardUserId, so the id comes from whatever JSON
    // refreshUI left there. Example: id "u1" with domain "d" gives the jid "u1@d".
    const std::string jid = ContactCardPayload::fromJson(m->message).userId + "@" + im->getDomain();
    navigation->pushViewController(ContactsScreens::shared().makeUserCard(jid, im->getUserInfoByUserId(jid)), true);
}

void CardShareMsgCell::tapGesHandle() {
    const MessagePtr& m = message();
    // Only a failed message resends; a tap on the mark in any other state does nothing.
    if (!m || m->messageState != Message::kFailed) return;
    const std::string userId = cardUserId(*m);
    const base::Value user = KX_IMManager::sharedInstance()->getUserInfoByName(userId);
    // The JSON goes back into extend information before the body becomes display text, so a later
    // cardUserId restores it and the card still renders.
    m->extendInformation = m->message;
    m->message = ContactCardPayload::text(PayloadJson::text(user, "Name"), PayloadJson::text(user, "DescInfo"));
    // The request carries the message twice: as a value under "message" and as the message pointer
    // itself.
    base::NotificationCenter::defaultCenter().post(
        base::Notification{kXmppStreamReSendMessage, nullptr, base::Value{{"message", m->toValue()}}, m});
}
