/*
 * Builds the about row once in its constructor: a centred label spanning the screen width, 30
 * points tall, whose text aboutText formats from the display name, the IM manager's app version
 * and the bundle version. Nothing refreshes it later.
 */
#include "profile/me/MySelfAboutTableViewCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"
#include "store/AppBundle.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"

#include <QLabel>

MySelfAboutTableViewCell::MySelfAboutTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), label_(new QLabel(this))
{
    setObjectName(QStringLiteral("mySelfAboutCell"));
    setSeparatorVisible(false);
    setSelectionStyle(SelectionStyle::None);
    toolkit::setBackgroundColor(this, Qt::transparent);
    label_->setObjectName(QStringLiteral("aboutLabel"));
    label_->setFont(toolkit::Fonts::systemFont(15));
    label_->setAlignment(Qt::AlignCenter);
    ProfileStyle::setTextColor(label_, UIColorUtility::zarvoTextLightColor());
    // Sized from the screen width at construction rather than from the cell, and never laid out
    // again on resize.
    toolkit::setFrame(label_, 0, 0, toolkit::Screen::bounds().width(), 30);
    label_->setText(aboutText(QString::fromUtf8(kDisplayName),
                              QString::fromStdString(KX_IMManager::sharedInstance()->getAppVersion()),
                              QString::fromStdString(AppBundle::bundleVersion())));
}

// With a chat font size of 16 this gives 78, the same height as the header row.
double MySelfAboutTableViewCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 62; }

QString MySelfAboutTableViewCell::aboutText(const QString& name, const QString& version, const QString& build)
{
    // Example: aboutText("A", "1.2", "34") gives "A:< 1.2 >(34)".
    return QStringLiteral("%1:< %2 >(%3)").arg(name, version, build);
}
