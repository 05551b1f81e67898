#include "contacts/friends/FriendListCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/UnreadBadge.h"

#include "general/categories/NSStringUtility.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

namespace {

double friendDescHeight(const std::string& desc) {
    const double f = ChatFontSize::currentFontSize();
    return NSStringUtility::sizeWithFontCompatible(desc, toolkit::Fonts::systemFont(f - 6),
                                                   QSizeF(toolkit::Screen::bounds().width() - 70, 1e6),
                                                   NSStringUtility::LineBreakMode::CharWrap)
        .height();
}

}  // namespace

FriendListCell::FriendListCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      head_(new toolkit::ImageView(contentView())),
      name_(new QLabel(contentView())),
      desc_(new QLabel(contentView())),
      badge_(new UnreadBadge(contentView())),
      line_(new QWidget(contentView())) {
    setObjectName("FriendListCell");
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    head_->setObjectName("headImage");
    head_->setCornerRadius(25);
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    name_->setObjectName("nameLabel");
    name_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
    LabelStyle::setColor(name_, UIColorUtility::zarvoTextBlackColor());
    desc_->setObjectName("descLabel");
    desc_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 12));
    desc_->setWordWrap(true);
    desc_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelStyle::setColor(desc_, UIColorUtility::zarvoTextLightColor());
    badge_->setObjectName("notReadNumButton");
    badge_->setFont(toolkit::Fonts::systemFont(9));
    badge_->setCornerRadius(6.5);
    toolkit::setBackgroundColor(line_, UIColorUtility::zarvoSplitLineColor());
}

double FriendListCell::getCellHeightForDesc(const std::string& desc) {
    // Never lower than the 50-point head image with its margins.
    return std::max(friendDescHeight(desc) + ChatFontSize::currentFontSize() + 30, 60.0);
}

void FriendListCell::refreshUI() {
    const double f = ChatFontSize::currentFontSize();
    const std::string jid = PayloadJson::text(userInfoDic_, "XmppId");
    name_->setFont(toolkit::Fonts::systemFont(f - 2));
    desc_->setFont(toolkit::Fonts::systemFont(f - 6));
    head_->setImage(ContactImages::userHeadShowingPresence(jid));
    desc_->setText(QString::fromStdString(PayloadJson::text(userInfoDic_, "DescInfo")));
    auto manager = ContactsIm::manager();
    const int64_t count = manager && !jid.empty() ? manager->getNotReadMsgCountByJid(jid) : 0;
    badge_->setCount(count);
    badge_->setTitleInsets(UnreadBadge::leftInsetFor(count), 1);
    line_->setVisible(!isLast_);
    layoutSubviews();
    LabelStyle::setFittedText(name_, QString::fromStdString(PayloadJson::text(userInfoDic_, "Name")));
}

void FriendListCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double f = ChatFontSize::currentFontSize();
    const double w = width();
    const double h = height();
    const double right = toolkit::Screen::bounds().width();
    toolkit::setFrame(head_, 10, (h - 50) / 2, 50, 50);
    const double badgeWidth = std::max(badge_->textWidth() + 8, 16.0);
    const double badgeRoom = badge_->isHidden() ? 0 : badgeWidth + 10;
    toolkit::setFrame(name_, 70, 10, right - 80 - badgeRoom, f + 2);
    const double descHeight = friendDescHeight(PayloadJson::text(userInfoDic_, "DescInfo")) + 2;
    toolkit::setFrame(desc_, 70, 10 + f + 2 + 5, right - 80, descHeight);
    toolkit::setFrame(badge_, w - 30, 11, badgeWidth, 16);
    toolkit::setFrame(line_, Hairline::snap(QRectF(70, h - 1, right - 70, 0.5)));
    badge_->raise();
}
