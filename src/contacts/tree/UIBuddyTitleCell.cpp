/*
 * Builds and lays out a department row. The arrow is made once in the constructor and survives
 * initSubControls, which replaces every other child, so its turn stays with the reused cell.
 * refresh places the views for the level and builds them first if needed, and setExpanded animates
 * the arrow only on a change of state.
 */
#include "contacts/tree/UIBuddyTitleCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/tree/ArrowView.h"
#include "contacts/tree/BuddyRowParts.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

UIBuddyTitleCell::UIBuddyTitleCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), arrow_(new ArrowView(ContactImages::named("triangleSmall.png"), contentView())) {
    setObjectName("UIBuddyTitleCell");
    setSeparatorVisible(false);
    arrow_->setObjectName("parentLayer");
}

void UIBuddyTitleCell::initSubControls() {
    for (QWidget* child : contentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The arrow is kept because deleting it would lose the angle that isExpand_ describes.
        if (child == arrow_) continue;
        child->hide();
        child->deleteLater();
    }
    setSelectionStyle(SelectionStyle::None);
    prefrence_ = BuddyRowParts::makePresenceMark(contentView());
    nameLabel_ = new QLabel(contentView());
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
    LabelStyle::setColor(nameLabel_, UIColorUtility::zarvoTextLightColor());
    nameLabel_->show();
    badge_ = BuddyRowParts::makeBadge(contentView(), width() - 30);
}

void UIBuddyTitleCell::refresh() {
    if (!nameLabel_) initSubControls();
    // Level 1 gives 0 and level 3 gives 44, which puts the name at x 50 or 94 and the arrow at 28
    // or 72.
    const double i = nLevel_ * 22.0 - 22;
    toolkit::setFrame(nameLabel_, i + 50, 10, 200, 20);
    LabelStyle::setFittedText(nameLabel_, QString::fromStdString(userName_));
    toolkit::setFrame(prefrence_, i + 35, 35, 15, 15);
    notReadCount_ = BuddyRowParts::fillBadge(badge_, jid_);
    BuddyRowParts::fillPresence(prefrence_, jid_);
    toolkit::setFrame(arrow_, i + 28, 8, 24, 24);
}

void UIBuddyTitleCell::setExpanded(bool expanded) {
    // A reused cell whose department kept its state is refilled without a new animation.
    if (expanded == isExpand_) return;
    isExpand_ = expanded;
    arrow_->setLastTurn(expanded ? QStringLiteral("expandingTransform") : QStringLiteral("collapsingTransform"));
    // The arrow makes a quarter turn, π/2, when the department opens, and goes back to 0 when it
    // closes.
    arrow_->turnTo(expanded ? M_PI / 2 : 0, kTurnDuration);
}

void UIBuddyTitleCell::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(Hairline::snap(QRectF(12, height() - 1, width(), 0.5)), UIColorUtility::spectralColorLightColor());
    toolkit::TableViewCell::paintEvent(event);
}
