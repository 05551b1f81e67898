/*
 * Draws the one-line payment notice pill shared by the red packet and collection notices; the
 * subclass's Wording supplies every fixed phrase. refreshUI reads the payload: with none it shows
 * the anonymous line in a fixed 150-wide pill, otherwise it joins name, kind and balance as
 * coloured HTML spans, measures the uncoloured line and sizes the pill to it. plainText keeps that
 * uncoloured line.
 */
#include "chat/cells/notice/PaymentNoticeCell.h"

#include "chat/cells/notice/ZRUserInfoUtil.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/PaymentNoticePayload.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/TextSize.h"

#include <QLabel>

namespace {
const QRectF kIconFrame(5, 3, 14, 14);
constexpr double kAnonymousWidth = 150;

QString noticeRun(const QString& text, const char* color) {
    // The text is HTML-escaped, so a name holding < or & shows as typed and does not break the
    // rich text; the colour is inserted unescaped.
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(color), text.toHtmlEscaped());
}
}  // namespace

PaymentNoticeCell::PaymentNoticeCell(const QString& reuseIdentifier, const Wording& wording, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent), wording_(wording) {
    pill_ = new QWidget(contentView());
    pill_->setObjectName("pillView");
    toolkit::setBackgroundColor(pill_, UIColorUtility::zarvoSplitLineColor());
    toolkit::setCornerRadius(pill_, 3);
    icon_ = new toolkit::ImageView(UIImageBrom::imageWithName(wording.iconName), pill_);
    icon_->setObjectName("iconView");
    icon_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    label_ = new QLabel(pill_);
    label_->setObjectName("noticeLabel");
    label_->setFont(toolkit::Fonts::systemFont(12));
    label_->setTextFormat(Qt::RichText);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
}

double PaymentNoticeCell::getCellHeightWihtMessage(const Message&, int32_t) { return 30; }

double PaymentNoticeCell::selfViewWidth() { return toolkit::Screen::bounds().width(); }

void PaymentNoticeCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    toolkit::setFrame(icon_, kIconFrame);
    const std::string& text = PayloadJson::payloadText(m->message, m->extendInformation);
    const double screen = selfViewWidth();
    if (text.empty()) {
        plain_ = QString::fromUtf8(wording_.anonymous);
        label_->setText(noticeRun(plain_, "white"));
        // On a 320-wide screen the fixed pill sits at x 85; the label starts at 24, past the
        // icon's right edge at 19, and is 121 wide.
        toolkit::setFrame(pill_, QRectF((screen - kAnonymousWidth) / 2, 5, kAnonymousWidth, 20));
        toolkit::setFrame(label_, QRectF(kIconFrame.right() + 5, 3, kAnonymousWidth - kIconFrame.right() - 10, 14));
        return;
    }
    const PaymentNoticePayload notice = PaymentNoticePayload::fromJson(text, wording_.messageType);
    // The name comes through the process-wide user cache, so a sender who was found once is not
    // looked up again.
    const base::Value user = ZRUserInfoUtil::shareInstance().userInfo(notice.openUser);
    const QString who = QString::fromStdString(PayloadJson::text(user, "Name")) + QString::fromUtf8(wording_.verb);
    // The payload's own reading of "Typestr" stands for an absent one too.
    const QString kind =
        QString::fromStdString(notice.typestr.empty() ? std::string(wording_.defaultKind) : notice.typestr);
    // A balance of zero picks the all-done ending; any other number, negative included, fills %1
    // of the remaining format.
    const QString left = notice.balance != 0 ? QString::fromUtf8(wording_.leftFormat).arg(notice.balance)
                                             : QString::fromUtf8(wording_.allDone);
    plain_ = who + kind + left;
    label_->setText(noticeRun(who, "white") + noticeRun(kind, "red") + noticeRun(left, "white"));
    // The width is measured on the plain line, without the label's HTML markup; a 120-wide line
    // gives a 149-wide pill (120 + 15 + the 14 of the icon) and a 125-wide label.
    const double textWidth = toolkit::TextSize::shared().sizeFor(plain_, label_->font(), 0).width();
    const double pillWidth = textWidth + 15 + kIconFrame.width();
    toolkit::setFrame(pill_, QRectF((screen - pillWidth) / 2, 5, pillWidth, 20));
    toolkit::setFrame(label_, QRectF(kIconFrame.right() + 5, 3, pillWidth - kIconFrame.right() - 5, 14));
}
