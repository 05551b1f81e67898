/*
 * Builds the settings list's log-out row: the constructor styles one centred label in system red,
 * and each layout pass stretches it over the whole row.
 */
#include "profile/settings/LogOutTableViewCell.h"

#include "profile/common/ProfileStyle.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"

#include <QLabel>

LogOutTableViewCell::LogOutTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), label_(new QLabel(contentView()))
{
    setObjectName(QStringLiteral("logOutCell"));
    label_->setObjectName(QStringLiteral("Label"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(toolkit::Fonts::systemFont(17));
    ProfileStyle::setTextColor(label_, QColor(0xFF, 0x3B, 0x30));
}

void LogOutTableViewCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    // The label takes the screen's width rather than the cell's, so its text stays centred on
    // screen even when the content view is narrower.
    toolkit::setFrame(label_, 0, 0, toolkit::Screen::bounds().width(), height());
}
