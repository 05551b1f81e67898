/*
 * Lays out the scanner row at a height that follows the chat font. The constructor builds a white
 * background, a rounded icon and a title sized for the screen width, but sets no image or text.
 * refreshUI must then be called: it sets the icon, the title text and a font at the current chat
 * size, and moves the icon and title to match getCellHeight.
 */
#include "profile/explore/ScanCodeTableViewCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

ScanCodeTableViewCell::ScanCodeTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      rootView_(ProfileStyle::makeFilledView(contentView(), Qt::white)),
      icon_(new toolkit::ImageView(rootView_)),
      title_(new QLabel(rootView_))
{
    setObjectName(QStringLiteral("scanCodeCell"));
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
    setAccessoryType(Accessory::DisclosureIndicator);
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(rootView_, 0, 0, w, h);
    icon_->setCornerRadius(5);
    toolkit::setFrame(icon_, 10, 10, h - 20, h - 20);
    const QRectF icon = toolkit::frame(icon_);
    title_->setObjectName(QStringLiteral("titleLabel"));
    title_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, 18));
    ProfileStyle::setTextColor(title_, UIColorUtility::spectralColorGrayDarkColor());
    toolkit::setFrame(title_, icon.right() + 20, icon.top(), w - icon.right() - 60, 25);
}

// Example: at size 18 the row is 50 high, and refreshUI makes the icon 30 square.
double ScanCodeTableViewCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 32; }

void ScanCodeTableViewCell::refreshUI()
{
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(icon_, 15, 10, h - 20, h - 20);
    // The title starts 10 right of a square as wide as the row is high and spans the row's full
    // height, so its text sits centred vertically.
    toolkit::setFrame(title_, h + 10, 0, w - h - 25, h);
    title_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, ZRCommon::sharedInstance().currentFontSize()));
    icon_->setImage(UIImageBrom::imageWithName("QRCode"));
    title_->setText(ProfileStyle::text("explore_tab_qrcode"));
}
