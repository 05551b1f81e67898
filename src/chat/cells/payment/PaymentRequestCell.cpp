/*
 * Builds the payment card cells: the subclass's Look gives the starting title, footer, logo and
 * card proportions. The card is 5/7 of the screen wide, and inner offsets scale by screen width /
 * 320. refreshUI reads the payload's "typestr" and "type", sizes the bubble from the Look, picks
 * the sent or received background and places logo, title, tip and footer inside. The constructor
 * subscribes the cell to send acknowledgements.
 */
#include "chat/cells/payment/PaymentRequestCell.h"

#include "chat/cells/common/BubblePicture.h"
#include "chat/cells/common/CellLabels.h"
#include "chat/cells/common/SendAcknowledgement.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

namespace {

QLabel* paymentCardLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                         const QColor& color) {
    QLabel* label = CellLabels::make(parent, name, font, color);
    label->setText(text);
    return label;
}

void setPaymentCardBackground(MenuImageView* bubble, const char* name) {
    BubblePicture::setStretchedFromMiddle(bubble, UIImageBrom::imageWithName(name));
}

}  // namespace

PaymentRequestCell::PaymentRequestCell(const QString& reuseIdentifier, const Look& look, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent), look_(look) {
    initBackViewAndHeaderName();
    backView_->setMenuActionTypeList(std::vector<int>{});
    const double s = scale();
    QWidget* content = contentView();
    title_ = paymentCardLabel(content, "titleLabel", QString::fromUtf8(look.initialTitle), toolkit::Fonts::systemFont(13 * s),
                       Qt::white);
    tip_ = paymentCardLabel(content, "tipLabel", QString::fromUtf8("点击查看"), toolkit::Fonts::systemFont(11 * s), Qt::white);
    logo_ = new toolkit::ImageView(UIImageBrom::imageWithName(look.logoName), content);
    logo_->setObjectName("logoImageView");
    logo_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
    statement_ = paymentCardLabel(content, "statementLabel", QString::fromUtf8(look.footer), toolkit::Fonts::systemFont(12),
                           UIColorUtility::zarvoTextLightColor());
    // All four start with empty frames and get real ones on the first refresh.
    for (QWidget* view : std::initializer_list<QWidget*>{title_, tip_, logo_, statement_}) toolkit::setFrame(view, QRectF());
    // Hands SendAcknowledgement a getter for the current message and refreshUI to call back.
    SendAcknowledgement::observe(this, [this] { return message(); }, [this] { refreshUI(); });
}

// A 375-wide screen gives 375 / 320 = 1.171875.
double PaymentRequestCell::scale() { return toolkit::Screen::bounds().width() / 320; }

double PaymentRequestCell::redPackCellWidth() { return toolkit::Screen::bounds().width() * 5 / 7; }

// Must agree with refreshUI, which makes the bubble this card height minus 10.
double PaymentRequestCell::rowHeight(const Look& look, const Message& message, int32_t chatType) {
    const double card = redPackCellWidth() * look.heightFactor + look.heightExtra;
    return card + (chatType == Message::kGroupChat && message.messageDirection == Message::kIncoming ? 25 : 0);
}

void PaymentRequestCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    const std::string& text = PayloadJson::payloadText(m->message, m->extendInformation);
    // With an empty payload the labels keep their current text. Otherwise the footer shows the
    // payload's "type" only when the Look allows it and the key is present, and the Look's footer
    // in every other case.
    if (!text.empty()) {
        const base::Value payload = PayloadJson::parseObject(text);
        title_->setText(QString::fromStdString(PayloadJson::text(payload, "typestr")));
        const std::string type = PayloadJson::text(payload, "type");
        statement_->setText(look_.footerFromType && payload.contains("type") ? QString::fromStdString(type)
                                                                             : QString::fromUtf8(look_.footer));
    }
    const double s = scale();
    const double c = redPackCellWidth();
    backView_->setMessage(factsOf(*m));
    setBackViewWithWidth(c, c * look_.heightFactor + look_.heightExtra - 10);
    // Directions other than mine and incoming leave the bubble's picture unchanged.
    if (m->messageDirection == Message::kMine)
        setPaymentCardBackground(backView_, "c2cSenderMsgNodeBG.png");
    else if (m->messageDirection == Message::kIncoming)
        setPaymentCardBackground(backView_, "c2cReceiverMsgNodeBG@2x.png");
    const QRectF bubble = toolkit::frame(backView_);
    // Incoming cards start the logo 15 scaled points in, others 10; with the collection Look at
    // scale 1, an incoming logo is 50 x 50 at (15, 8) from the bubble's corner.
    const double logoLeft = bubble.left() + (m->messageDirection == Message::kIncoming ? 15 : 10) * s;
    const QRectF logo(logoLeft, bubble.top() + look_.logoTop * s, look_.logoSize.width() * s,
                      look_.logoSize.height() * s);
    toolkit::setFrame(logo_, logo);
    // Title and tip are c - 90 wide, unscaled: 138.57 on a 320-wide screen, starting 5 scaled
    // points past the logo.
    const QRectF title(logo.right() + 5 * s, logo.top() - 2 * s, c - 90, 25 * s);
    toolkit::setFrame(title_, title);
    toolkit::setFrame(tip_, QRectF(logo.right() + 5 * s, title.bottom() + 5 * s, c - 90, 15));
    // The footer sits 23 above the bubble's bottom and 5 right of the logo's left edge.
    toolkit::setFrame(statement_, QRectF(logo.left() + 5, bubble.bottom() - 23, c - 30, 15));
    // Raised after layout so they stay above their sibling widgets.
    for (QWidget* view : std::initializer_list<QWidget*>{logo_, title_, tip_, statement_}) view->raise();
}
