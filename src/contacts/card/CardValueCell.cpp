/*
 * A row with a title on the left, sized to its text, and a right-aligned, wrapping value filling
 * the rest. setTexts sets the fonts and texts and lays the row out at once, so the title width
 * follows the new text.
 */
#include "contacts/card/CardValueCell.h"

#include "contacts/common/LabelStyle.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QFontMetricsF>
#include <QLabel>

CardValueCell::CardValueCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), title_(new QLabel(contentView())), value_(new QLabel(contentView())) {
    setSelectionStyle(SelectionStyle::None);
    title_->setObjectName("titleLabel");
    LabelStyle::setColor(title_, UIColorUtility::zarvoTextLightColor());
    value_->setObjectName("valueLabel");
    value_->setWordWrap(true);
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelStyle::setColor(value_, Qt::black);
}

void CardValueCell::setTexts(const QString& title, const QString& value, double titleSize, double valueSize) {
    title_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", titleSize));
    value_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", valueSize));
    title_->setText(title);
    value_->setText(value);
    layoutSubviews();
}

void CardValueCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    // The title's width is the advance of its text plus 2 points.
    const double titleWidth = QFontMetricsF(title_->font()).horizontalAdvance(title_->text()) + 2;
    toolkit::setFrame(title_, 15, 0, titleWidth, height());
    const double valueLeft = 15 + titleWidth + 15;
    // With a cell 375 wide and a title 60 wide, the value starts at 90 and is 270 wide, clamped to
    // 0 on narrow cells. It keeps 5 points above and below.
    toolkit::setFrame(value_, valueLeft, 5, std::max(0.0, width() - valueLeft - 15), height() - 10);
}
