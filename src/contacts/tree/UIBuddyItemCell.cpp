/*
 * Builds and lays out a person row. initSubControls replaces the content view's children with a
 * fresh avatar, presence mark, name label and badge, and refrash positions them for the level and
 * fills them from the jid. refrash builds the views itself when none exist yet, and keeps the
 * unread count it reads for notReadCount.
 */
#include "contacts/tree/UIBuddyItemCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/tree/BuddyRowParts.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPainter>

UIBuddyItemCell::UIBuddyItemCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier) {
    setObjectName("UIBuddyItemCell");
    setSeparatorVisible(false);
}

void UIBuddyItemCell::initSubControls() {
    for (QWidget* child : contentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The old views are hidden at once, since deleteLater removes them only when the event
        // loop runs again.
        child->hide();
        child->deleteLater();
    }
    setSelectionStyle(SelectionStyle::None);
    header_ = new toolkit::ImageView(contentView());
    header_->setObjectName("headerView");
    header_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    header_->setCornerRadius(20);
    header_->setBorder(0.01, Qt::transparent);
    prefrence_ = BuddyRowParts::makePresenceMark(contentView());
    nameLabel_ = new QLabel(contentView());
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
    LabelStyle::setColor(nameLabel_, UIColorUtility::zarvoTextBlackColor());
    badge_ = BuddyRowParts::makeBadge(contentView(), width() - 30);
    for (QWidget* w : {static_cast<QWidget*>(header_), static_cast<QWidget*>(nameLabel_)}) w->show();
}

void UIBuddyItemCell::refrash() {
    if (!header_) initSubControls();
    // Level 2 gives 50: the avatar runs from x 60 to 100, the presence mark sits at 85 over the
    // avatar's lower-right corner, and the name starts at 110.
    const double i = static_cast<double>(nLevel_) * 25;
    toolkit::setFrame(header_, i + 10, 10, 40, 40);
    toolkit::setFrame(prefrence_, i + 35, 35, 15, 15);
    // The name alone on the row: centred on the avatar.
    toolkit::setFrame(nameLabel_, i + 60, 20, 200, 20);
    LabelStyle::setFittedText(nameLabel_, QString::fromStdString(userName_));
    header_->setImage(ContactImages::userHeadShowingPresence(jid_));
    notReadCount_ = BuddyRowParts::fillBadge(badge_, jid_);
    BuddyRowParts::fillPresence(prefrence_, jid_);
    prefrence_->raise();
}

void UIBuddyItemCell::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The separator starts at x 60, under the name of a row without indentation.
    painter.fillRect(Hairline::snap(QRectF(60, height() - 1, width(), 0.5)), toolkit::rgba(0xEAEAEA));
    toolkit::TableViewCell::paintEvent(event);
}
