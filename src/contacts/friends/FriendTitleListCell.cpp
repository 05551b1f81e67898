/*
 * Draws a group title row of the friend list, made of an arrow, a title, a right-aligned count and
 * a hairline. Callers set the title, desc and expanded state, then call refresh. refresh applies
 * fonts sized from the chat font size and lays the subviews out again.
 */
#include "contacts/friends/FriendTitleListCell.h"

#include "contacts/common/Hairline.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/tree/ArrowView.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"

#include <QLabel>

#include <cmath>

FriendTitleListCell::FriendTitleListCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      arrow_(new ArrowView(ContactImages::named("buddy_header_arrow@2x"), contentView())),
      titleLabel_(new QLabel(contentView())),
      countLabel_(new QLabel(contentView())),
      line_(new QWidget(contentView())) {
    setObjectName("FriendTitleListCell");
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    arrow_->setObjectName("arrow");
    titleLabel_->setObjectName("titleLabel");
    LabelStyle::setColor(titleLabel_, UIColorUtility::zarvoTextBlackColor());
    countLabel_->setObjectName("countLabel");
    countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelStyle::setColor(countLabel_, UIColorUtility::zarvoTextLightColor());
    toolkit::setBackgroundColor(line_, UIColorUtility::zarvoSplitLineColor());
}

// Height follows the chat font size; a size of 16 gives a 38-point row.
double FriendTitleListCell::getCellHeight() { return ChatFontSize::currentFontSize() + 22; }

void FriendTitleListCell::setExpanded(bool expanded) {
    // An unchanged state returns early, so it never restarts the arrow's turn; a reused cell keeps
    // its last turn.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    // A quarter turn (π/2) when open and back to 0 when closed, over kTurnDuration seconds.
    arrow_->turnTo(expanded ? M_PI / 2 : 0, kTurnDuration);
}

void FriendTitleListCell::refresh() {
    const double f = ChatFontSize::currentFontSize();
    // The title is 2 points below the chat size and the count 4 below, so the title always reads
    // larger.
    titleLabel_->setFont(toolkit::Fonts::systemFont(f - 2));
    countLabel_->setFont(toolkit::Fonts::systemFont(f - 4));
    titleLabel_->setText(title_);
    countLabel_->setText(desc_);
    layoutSubviews();
}

void FriendTitleListCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    const double h = height();
    toolkit::setFrame(arrow_, 15, 15, 10, 10);
    // The title runs from x=35 to 100 points short of the right edge, and the count fills the last
    // 90 less a 10-point margin. At width 375 the title spans 35–275 and the count spans 285–365.
    toolkit::setFrame(titleLabel_, 35, 0, w - 135, h);
    toolkit::setFrame(countLabel_, w - 90, 0, 80, h);
    // The line spans the screen's width rather than the cell's, with its rect passed through
    // Hairline::snap.
    toolkit::setFrame(line_, Hairline::snap(QRectF(0, 0, toolkit::Screen::bounds().width(), 0.5)));
}
