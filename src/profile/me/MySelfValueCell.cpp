/*
 * Lays out a row with a title label and a right-aligned value label. setContent sets the fonts and
 * texts and keeps the full value in the tooltip; resizeEvent recomputes both frames and elides the
 * value again from that tooltip, so text cut once is not lost when the row grows. setGap switches
 * between a white content row and a blank grey spacer. setContent turns the gap off first, so a
 * reused cell comes back white.
 */
#include "profile/me/MySelfValueCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QLabel>

#include <algorithm>

MySelfValueCell::MySelfValueCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), title_(new QLabel(contentView())), value_(new QLabel(contentView()))
{
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    title_->setObjectName(QStringLiteral("titleLabel"));
    value_->setObjectName(QStringLiteral("valueLabel"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProfileStyle::setTextColor(title_, UIColorUtility::zarvoTextLightColor());
    ProfileStyle::setTextColor(value_, Qt::black);
}

void MySelfValueCell::setContent(const QString& title, const QString& value, double fontSize)
{
    setGap(false);
    title_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, fontSize));
    value_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, fontSize - 2));
    title_->setText(title);
    value_->setText(value);
    // A long value gives way to the title and is cut at its end.
    value_->setToolTip(value);
    // Passing null runs the layout at once without forwarding a fabricated event to the base
    // class, which resizeEvent skips for null.
    resizeEvent(nullptr);
}

void MySelfValueCell::setGap(bool gap)
{
    toolkit::setBackgroundColor(this, gap ? UIColorUtility::zarvoTableDefaultColor() : QColor(Qt::white));
    if (gap) {
        title_->clear();
        value_->clear();
    }
}

void MySelfValueCell::resizeEvent(QResizeEvent* event)
{
    if (event) toolkit::TableViewCell::resizeEvent(event);
    const double w = contentView()->width();
    const double h = contentView()->height();
    // The title gets its natural width plus 4, capped at half the content width.
    const double titleWidth = std::min<double>(title_->sizeHint().width() + 4, w / 2);
    toolkit::setFrame(title_, 15, 0, titleWidth, h);
    const double valueLeft = 15 + titleWidth + 10;
    // Example: content width 375 and a title hint of 80 give a title width of 84, a value left
    // edge of 109 and a value width of 251; a very narrow row clamps the value width to 0.
    const double valueWidth = std::max(0.0, w - 15 - valueLeft);
    toolkit::setFrame(value_, valueLeft, 0, valueWidth, h);
    // Elides from the tooltip, not from the label's current text, which may already be cut.
    value_->setText(value_->fontMetrics().elidedText(value_->toolTip(), Qt::ElideRight, static_cast<int>(valueWidth)));
}
