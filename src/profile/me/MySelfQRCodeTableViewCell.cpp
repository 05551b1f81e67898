/*
 * Draws the row for my QR card: a title label and a small QR icon on a white panel. The
 * constructor only sets frames; refreshUI sets the title frame, the font at the current chat size,
 * the localized title and the icon image. A cell shows no text until refreshUI has run.
 */
#include "profile/me/MySelfQRCodeTableViewCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

MySelfQRCodeTableViewCell::MySelfQRCodeTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      rootView_(ProfileStyle::makeFilledView(contentView(), Qt::white)),
      titleLabel_(new QLabel(rootView_)),
      icon_(new toolkit::ImageView(rootView_))
{
    setObjectName(QStringLiteral("mySelfQRCodeCell"));
    setSeparatorVisible(false);
    setAccessoryType(Accessory::DisclosureIndicator);
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(rootView_, 0, 0, w, h);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(toolkit::Fonts::systemFont(16));
    ProfileStyle::setTextColor(titleLabel_, UIColorUtility::zarvoTextLightColor());
    // The title leaves h + 40 points on the right for the icon and the arrow; refreshUI later
    // widens it to the full row height, without the 5-point insets.
    toolkit::setFrame(titleLabel_, 15, 5, w - h - 40, h - 10);
    icon_->setObjectName(QStringLiteral("qrIcon"));
    icon_->setCornerRadius(5);
    // The icon stands left of the disclosure arrow.
    toolkit::setFrame(icon_, w - h - 20, 12.5, h - 25, h - 25);
}

double MySelfQRCodeTableViewCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 32; }

void MySelfQRCodeTableViewCell::refreshUI()
{
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(titleLabel_, 15, 0, w - h - 40, h);
    titleLabel_->setFont(toolkit::Fonts::systemFont(ZRCommon::sharedInstance().currentFontSize()));
    titleLabel_->setText(ProfileStyle::text("myself_tab_qrcode"));
    icon_->setImage(UIImageBrom::imageWithName("QRCode"));
}
