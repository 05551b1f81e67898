/*
 * Draws a group row: a round 40-point head image, the group name, an unread badge and a hairline
 * under the text area. Callers set userName and groupID and then call refrash. refrash loads the
 * head image and unread count, lays the row out, and then sets the fitted name.
 */
#include "contacts/groups/UIGroupViewCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/UnreadBadge.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPainter>

UIGroupViewCell::UIGroupViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      image_(new toolkit::ImageView(contentView())),
      name_(new QLabel(contentView())),
      badge_(new UnreadBadge(contentView())) {
    setObjectName("UIGroupViewCell");
    setSeparatorVisible(false);
    image_->setObjectName("groupImage");
    image_->setCornerRadius(20);
    image_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    name_->setObjectName("nameLabel");
    name_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
    LabelStyle::setColor(name_, UIColorUtility::zarvoTextBlackColor());
    badge_->setObjectName("notReadNumButton");
    badge_->setFont(toolkit::Fonts::systemFont(12));
    badge_->setCornerRadius(9);
    badge_->setFillColor(UIColorUtility::spectralColorLightBlueColor());
}

// The row is a fixed 60 points, the 40-point image plus 10 above and below; the name is not used.
double UIGroupViewCell::getCellHeightForGroupName(const std::string&) { return 60; }

void UIGroupViewCell::refrash() {
    image_->setImage(ContactImages::groupHead(groupID_));
    auto manager = ContactsIm::manager();
    // An empty group id or no manager shows a count of 0.
    badge_->setCount(manager && !groupID_.empty() ? manager->getNotReadMsgCountByGroupId(groupID_) : 0);
    // Layout runs before the text is set, so setFittedText fits the name to the width just
    // computed around the badge.
    layoutSubviews();
    LabelStyle::setFittedText(name_, QString::fromStdString(userName_));
}

void UIGroupViewCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    toolkit::setFrame(image_, 10, 10, 40, 40);
    // The badge is its text width plus 10, at least 18, so a single digit stays round. A 20-point
    // text gives a 30-wide badge 10 points from the right edge.
    const double badgeWidth = std::max(badge_->textWidth() + 10, 18.0);
    toolkit::setFrame(badge_, w - 10 - badgeWidth, 21, badgeWidth, 18);
    // The name shrinks by the badge's width only while the badge is shown. At width 375 with a
    // 30-point badge the name is 265 wide.
    toolkit::setFrame(name_, 60, 20, w - 80 - (badge_->isHidden() ? 0 : badgeWidth), 20);
}

void UIGroupViewCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    // The line starts at x=60, under the name rather than the image.
    painter.fillRect(Hairline::snap(QRectF(60, height() - 0.5, width() - 60, 0.5)), UIColorUtility::zarvoSplitLineColor());
}
