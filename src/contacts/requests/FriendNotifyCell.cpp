/*
 * Draws a 60-point friend request row and lays it out in code. refreshUI fills the row from
 * userDic_ and sets the button's text, style and enabled state from "State". layoutSubviews places
 * the subviews from the cell's width, and paintEvent draws the separator. The button forwards its
 * tap to the delegate with the row's request.
 */
#include "contacts/requests/FriendNotifyCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"

#include "general/categories/UIColorUtility.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

// Subviews are parented to contentView, which owns and deletes them.
FriendNotifyCell::FriendNotifyCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      head_(new toolkit::ImageView(contentView())),
      name_(new QLabel(contentView())),
      desc_(new QLabel(contentView())),
      button_(new QPushButton(contentView())) {
    setObjectName("FriendNotifyCell");
    setSeparatorVisible(false);
    head_->setObjectName("headerImageView");
    head_->setCornerRadius(20);
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    name_->setObjectName("nameLabel");
    name_->setFont(toolkit::Fonts::systemFont(16));
    LabelStyle::setColor(name_, UIColorUtility::zarvoTextBlackColor());
    desc_->setObjectName("descLabel");
    desc_->setFont(toolkit::Fonts::systemFont(14));
    LabelStyle::setColor(desc_, UIColorUtility::zarvoTextLightColor());
    button_->setObjectName("openationButton");
    button_->setFont(toolkit::Fonts::systemFont(16));
    // Always wired, but states 1 and 2 disable the button, so only pending requests reach the
    // delegate.
    connect(button_, &QPushButton::clicked, this, [this] { onAgreeClick(); });
}

void FriendNotifyCell::refreshUI() {
    head_->setImage(ContactImages::userHead(PayloadJson::text(userDic_, "XmppId")));
    // Frames are set before the texts, so the labels have their final widths when the texts are
    // fitted.
    layoutSubviews();
    LabelStyle::setFittedText(name_, QString::fromStdString(PayloadJson::text(userDic_, "Name")));
    LabelStyle::setFittedText(desc_, QString::fromStdString(PayloadJson::text(userDic_, "DescInfo")));
    const QString enabledStyle = QStringLiteral(
        "QPushButton { color: white; border: none; border-radius: 4px; background: %1; }"
        "QPushButton:pressed { background: %2; }")
        .arg(UIColorUtility::zarvoIconSelectColor().name(), UIColorUtility::zarvoIconSelectColor().darker(115).name());
    const QString disabledStyle = QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                                      .arg(UIColorUtility::zarvoTextLightColor().name());
    // Any other value leaves the button as it was, which on a reused cell is the previous row's
    // state.
    switch (PayloadJson::integer(userDic_, "State")) {
    case 0:
        button_->setEnabled(true);
        button_->setText(QStringLiteral("同意"));
        button_->setStyleSheet(enabledStyle);
        break;
    case 1:
        button_->setEnabled(false);
        button_->setText(QStringLiteral("已同意"));
        button_->setStyleSheet(disabledStyle);
        break;
    case 2:
        button_->setEnabled(false);
        button_->setText(QStringLiteral("已拒绝"));
        button_->setStyleSheet(disabledStyle);
        break;
    default:
        break;
    }
}

void FriendNotifyCell::onAgreeClick() {
    if (delegate_) delegate_->agreeAddFriendWihtUserInfoDic(userDic_);
}

void FriendNotifyCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    // The button takes w - 70 to w - 10; the labels, w - 140 wide from x 60, end at w - 80, 10
    // short of it.
    const double w = width();
    toolkit::setFrame(head_, 10, 10, 40, 40);
    toolkit::setFrame(name_, 60, 10, w - 140, 20);
    toolkit::setFrame(desc_, 60, 30, w - 140, 20);
    toolkit::setFrame(button_, w - 70, 15, 60, 30);
}

void FriendNotifyCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    // Starts at x 60, under the text rather than the head, on the last half point of the 60-point
    // row.
    painter.fillRect(Hairline::snap(QRectF(60, 59.5, width() - 60, 0.5)), UIColorUtility::zarvoSplitLineColor());
}
