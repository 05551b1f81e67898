/*
 * Builds the card's header row: a rounded, aspect-filled head image at the left, with the name
 * field above the grey id label beside it. A tap on the image goes to the delegate, if one is set.
 */
#include "contacts/card/UserInfoTableViewCell.h"

#include "contacts/common/LabelStyle.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/input/TextField.h"

#include <QLabel>

UserInfoTableViewCell::UserInfoTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      icon_(new toolkit::ImageView(contentView())),
      name_(new toolkit::TextField(contentView())),
      id_(new QLabel(contentView())) {
    setObjectName("UserInfoTableViewCell");
    icon_->setObjectName("icon");
    icon_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    icon_->setCornerRadius(5);
    name_->setObjectName("nameLabel");
    name_->setEnabled(false);
    id_->setObjectName("IDLabel");
    LabelStyle::setColor(id_, Qt::gray);
    new toolkit::TapGestureRecognizer(icon_, [this](toolkit::TapGestureRecognizer&) {
        if (delegate_) delegate_->onUserHeaderClick();
    });
}

void UserInfoTableViewCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    toolkit::setFrame(icon_, 15, 15, 75, 75);
    // The name takes half the row's width and the id runs to 10 points from the right edge, so in
    // a 320-point row they are 160 and 210 wide.
    toolkit::setFrame(name_, 100, 22.5, w / 2, 23);
    toolkit::setFrame(id_, 100, 59.5, w - 110, 23);
}
