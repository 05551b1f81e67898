#include "contacts/friends/AddSomeCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"

#include "general/categories/UIColorUtility.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

AddSomeCell::AddSomeCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      head_(new toolkit::ImageView(contentView())),
      name_(new QLabel(contentView())),
      desc_(new QLabel(contentView())),
      line_(new QWidget(contentView())) {
    setObjectName("AddSomeCell");
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    setAccessoryType(Accessory::DisclosureIndicator);
    head_->setCornerRadius(20);
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    name_->setObjectName("nameLabel");
    name_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
    LabelStyle::setColor(name_, UIColorUtility::zarvoTextBlackColor());
    desc_->setObjectName("descLabel");
    desc_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 12));
    LabelStyle::setColor(desc_, UIColorUtility::zarvoTextLightColor());
    toolkit::setBackgroundColor(line_, UIColorUtility::zarvoSplitLineColor());
}

void AddSomeCell::refreshUI() {
    head_->setImage(ContactImages::userHead(PayloadJson::text(userInfoDic_, "XmppId")));
    layoutSubviews();
}

void AddSomeCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    toolkit::setFrame(head_, 10, 10, 40, 40);
    toolkit::setFrame(name_, 60, 10, w - 90, 20);
    toolkit::setFrame(desc_, 60, 30, w - 90, 20);
    LabelStyle::setFittedText(name_, QString::fromStdString(PayloadJson::text(userInfoDic_, "Name")));
    LabelStyle::setFittedText(desc_, QString::fromStdString(PayloadJson::text(userInfoDic_, "DescInfo")));
    toolkit::setFrame(line_, Hairline::snap(QRectF(60, 59.5, toolkit::Screen::bounds().width() - 60, 0.5)));
}
