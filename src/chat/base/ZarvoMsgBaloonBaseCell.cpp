/*
 * Implements the behaviour shared by message bubble cells. It builds the bubble, sender name,
 * avatar, sending spinner and failure mark, and lays them out by message direction and chat type.
 * It turns taps and long presses into notifications or navigation. Subclasses supply the height
 * and refreshUI operations, whose defaults throw, and the bubble pictures, which default to empty.
 * initBackViewAndHeaderName must run first; until then, setBackViewWithWidth does nothing.
 */
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include "app/seams/ContactsScreens.h"
#include "chat/base/GroupMemberNames.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "input/bar/IMTextBar.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/LongPressGestureRecognizer.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QEvent>
#include <QLabel>

namespace {

constexpr double kMargin = 5;
constexpr double kIndicatorSide = 30;
// These are the sender name and avatar places in a received group row. The bubble goes below the
// name and to the right of the avatar.
const QRectF kGroupNameFrame(65, 5, 200, 20);
const QRectF kGroupAvatarFrame(5, 5, 50, 50);
constexpr double kGroupAvatarRadius = 25;

std::string missingOperation(const char* operation, const std::string& className) {
    return "Class " + className + " \"" + operation + "\" method has not realized ";
}

}  // namespace

ZarvoMsgBaloonBaseCell::ZarvoMsgBaloonBaseCell(const QString& reuseIdentifier, QWidget* parent)
    : toolkit::TableViewCell(reuseIdentifier, Style::Default, parent) {
    // Rows get no selection highlight or separator, and the cell is transparent so that only the
    // bubble shows.
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
}

// Drops every observation registered for this cell, so nothing is posted to it once it is gone.
ZarvoMsgBaloonBaseCell::~ZarvoMsgBaloonBaseCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr ZarvoMsgBaloonBaseCell::classInfo() {
    // The root of the cell class tree has no superclass, and its height operation throws. A
    // subclass described without its own static getCellHeightWihtMessage fails when asked for a
    // height.
    static const ClassPtr cls = std::make_shared<MsgCellClass>(
        kClassName, nullptr,
        [](const QString& reuseIdentifier) { return new ZarvoMsgBaloonBaseCell(reuseIdentifier); },
        [](const Message& message, int32_t chatType) { return getCellHeightWihtMessage(message, chatType); });
    return cls;
}

double ZarvoMsgBaloonBaseCell::getCellHeightWihtMessage(const Message&, int32_t) {
    throw Exception(missingOperation("getCellHeightWihtMessage", kClassName));
}

void ZarvoMsgBaloonBaseCell::refreshUI() {
    // Uses the runtime class name, so the exception names the subclass that lacks refreshUI.
    throw Exception(missingOperation("refreshUI", metaObject()->className()));
}

// Both pictures are empty here; subclasses return their incoming and outgoing bubble images.
QImage ZarvoMsgBaloonBaseCell::leftBallocImage() { return {}; }
QImage ZarvoMsgBaloonBaseCell::rightBallcoImage() { return {}; }

// Copies only the id, text, direction, sender and date.
MessageFacts ZarvoMsgBaloonBaseCell::factsOf(const Message& message) {
    MessageFacts facts;
    facts.messageId = message.messageId();
    facts.message = message.message;
    facts.messageDirection = message.messageDirection;
    facts.from = message.from;
    facts.messageDate = message.messageDate;
    return facts;
}

void ZarvoMsgBaloonBaseCell::initBackViewAndHeaderName() {
    QWidget* content = contentView();

    // The bubble offers copy, delete, withdraw and forward entries and reports them to this cell
    // as its delegate. Its frame stays empty until it is laid out.
    backView_ = new MenuImageView(content);
    backView_->setObjectName("backView");
    backView_->setDelegate(this);
    backView_->setMenuActionTypeList(std::vector<int>{MenuImageView::kCopy, MenuImageView::kDelete,
                                                      MenuImageView::kWithdraw, MenuImageView::kForward});
    backView_->setFrame(QRectF());

    nameLabel_ = new QLabel(content);
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 15));
    nameLabel_->hide();

    headView_ = new toolkit::ImageView(content);
    headView_->setObjectName("HeadView");
    headView_->setCornerRadius(kGroupAvatarRadius);
    headView_->setBorder(1, Qt::white);
    headView_->hide();
    // A tap that ends a long press is ignored. The long press sets avatarLongPressed_, and only a
    // new press seen by eventFilter clears it.
    new toolkit::TapGestureRecognizer(headView_, [this](toolkit::TapGestureRecognizer&) {
        if (!avatarLongPressed_) onHeaderViewClick();
    });
    new toolkit::LongPressGestureRecognizer(
        headView_, [this](toolkit::LongPressGestureRecognizer&, toolkit::LongPressGestureRecognizer::State state) {
            const bool began = state == toolkit::LongPressGestureRecognizer::State::Began;
            if (began) avatarLongPressed_ = true;
            longGesHandle(began);
        });
    headView_->installEventFilter(this);

    actIndView_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, content);
    actIndView_->setObjectName("actIndView");
    actIndView_->setHidesWhenStopped(true);
    actIndView_->hide();

    msgSendFailedImageView_ = new toolkit::ImageView(UIImageBrom::imageWithName("tips_message_failed.png"), content);
    msgSendFailedImageView_->setObjectName("msgSendFailedImageView");
    msgSendFailedImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    msgSendFailedImageView_->hide();
    new toolkit::TapGestureRecognizer(msgSendFailedImageView_, [this](toolkit::TapGestureRecognizer&) { tapGesHandle(); });
}

// Places a bubble of the given size for the current message. It first hides the failure mark, and
// hides the name and avatar wherever they are unused, so a reused cell drops the previous
// message's pieces.
void ZarvoMsgBaloonBaseCell::setBackViewWithWidth(double width, double height) {
    if (!backView_ || !message_) return;
    if (msgSendFailedImageView_) msgSendFailedImageView_->hide();
    const int32_t direction = message_->messageDirection;
    QRectF bubble;
    if (direction == Message::kMine) {
        if (nameLabel_) nameLabel_->hide();
        if (headView_) headView_->hide();
        // Own rows sit against the right edge: with frameWidth_ 320 and width 200, the bubble
        // starts at x = 320 − 5 − 200 = 115.
        bubble = QRectF(frameWidth_ - kMargin - width, kMargin, width, height);
    } else if (direction == Message::kIncoming && chatType_ == Message::kGroupChat) {
        const std::string displayName = GroupMemberNames::displayName(message_->nickName);
        if (nameLabel_) {
            toolkit::setFrame(nameLabel_, kGroupNameFrame);
            nameLabel_->setText(QString::fromStdString(displayName));
            const uint32_t hex = delegate_ ? delegate_->getColorHex(displayName) : 0;
            QPalette palette = nameLabel_->palette();
            palette.setColor(QPalette::WindowText, UIColorUtility::colorWithHex(hex, 1));
            nameLabel_->setPalette(palette);
            nameLabel_->show();
        }
        if (headView_) {
            toolkit::setFrame(headView_, kGroupAvatarFrame);
            QImage avatar = QtImGraphics::imageOf(KX_IMManager::sharedInstance()->getUserHeaderImageByName(displayName));
            // Uses the default avatar when the IM manager has no picture for that name.
            if (avatar.isNull()) avatar = UIImageBrom::imageWithName("default_header");
            headView_->setImage(avatar);
            headView_->show();
        }
        // For example, x = 50 + 5 = 55 and y = 25 + 5 = 30.
        bubble = QRectF(kGroupAvatarFrame.width() + kMargin, kGroupNameFrame.bottom() + kMargin, width, height);
    } else if (direction == Message::kIncoming) {
        if (nameLabel_) nameLabel_->hide();
        if (headView_) headView_->hide();
        bubble = QRectF(kMargin, kMargin, width, height);
    } else {
        return;
    }
    backView_->setFrame(bubble);
    // Incoming rows use the left picture and own rows the right one.
    backView_->setImage(direction == Message::kIncoming ? leftBallocImage() : rightBallcoImage());

    if (direction != Message::kMine) return;
    // A 30-point square just left of the bubble, with its top 35 points above the bubble's bottom.
    const QRectF indicator(bubble.left() - kIndicatorSide, bubble.bottom() - 35, kIndicatorSide, kIndicatorSide);
    if (message_->messageState == Message::kSending) {
        if (actIndView_) {
            toolkit::setFrame(actIndView_, indicator);
            actIndView_->show();
            actIndView_->startAnimating();
        }
    } else if (message_->messageState == Message::kFailed) {
        if (actIndView_) actIndView_->stopAnimating();
        if (msgSendFailedImageView_) {
            toolkit::setFrame(msgSendFailedImageView_, indicator);
            msgSendFailedImageView_->show();
            msgSendFailedImageView_->raise();
        }
    } else if (actIndView_) {
        // Sent messages only stop the spinner, which hides itself when stopped.
        actIndView_->stopAnimating();
    }
}

bool ZarvoMsgBaloonBaseCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == headView_ && event->type() == QEvent::MouseButtonPress) avatarLongPressed_ = false;
    return toolkit::TableViewCell::eventFilter(watched, event);
}

// Translates the bubble from content-view to cell coordinates, then by the row's origin in the
// table. If the table does not know this cell, the cell's own frame origin is used.
QRectF ZarvoMsgBaloonBaseCell::getCellBackViewFrame() const {
    if (!backView_) return {};
    const QRectF inContent = toolkit::frame(backView_);
    const QRectF inCell = inContent.translated(contentView()->pos());
    QPointF origin = toolkit::frame(this).topLeft();
    toolkit::IndexPath path;
    if (toolkit::TableView* table = tableView(); table && table->indexPathForCell(this, &path))
        origin = table->rectForRowAtIndexPath(path).topLeft();
    return inCell.translated(origin);
}

void ZarvoMsgBaloonBaseCell::onHeaderViewClick() {
    // Only received rows respond. The delegate may take the click by returning true. Otherwise a
    // user card is pushed, which needs the user row to be an object and a navigation controller
    // above the owner screen.
    if (!message_ || message_->messageDirection != Message::kIncoming) return;
    const base::Value info = KX_IMManager::sharedInstance()->getUserInfoByName(message_->nickName);
    if (delegate_ && delegate_->onHeaderClickWithUserInfo(info)) return;
    if (!info.is_object() || !owerViewController_) return;
    toolkit::NavigationController* navigation = owerViewController_->navigationController();
    if (!navigation) return;
    navigation->pushViewController(
        ContactsScreens::shared().makeUserCard(PayloadJson::text(info, "XmppId"), info), true);
}

void ZarvoMsgBaloonBaseCell::longGesHandle(bool began) {
    if (!began || !message_) return;
    // Posts the sender's nick name under the text bar's at-someone notification, only when the
    // long press begins.
    base::NotificationCenter::defaultCenter().post(IMTextBar::kATSomeOneNotifacation, message_->nickName);
}

void ZarvoMsgBaloonBaseCell::tapGesHandle() {
    // Only a failed message is resent. The notification carries the message's fields under
    // "message", along with the message itself.
    if (!message_ || message_->messageState != Message::kFailed) return;
    base::NotificationCenter::defaultCenter().post(
        base::Notification{kXmppStreamReSendMessage, nullptr, base::Value{{"message", message_->toValue()}}, message_});
}
