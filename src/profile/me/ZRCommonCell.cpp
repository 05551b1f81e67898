/*
 * Builds a table row with an icon, a title, top and bottom hairlines and a hidden unread dot. The
 * constructor lays these out once at a fixed icon size. refeshUI lays them out again from the
 * current font size, pushes the stored icon and title into the views and places the lines from
 * isFirst and isLast, so those setters only take effect after that call. The dot is the exception:
 * refeshUI never moves it, and setHasNotRead shows or hides it directly.
 */
#include "profile/me/ZRCommonCell.h"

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

ZRCommonCell::ZRCommonCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      iconImageView_(new toolkit::ImageView(contentView())),
      titleLabel_(new QLabel(contentView())),
      topLine_(ProfileStyle::makeFilledView(this, UIColorUtility::zarvoSplitLineColor())),
      bottomLine_(ProfileStyle::makeFilledView(this, UIColorUtility::zarvoSplitLineColor())),
      notReadFlag_(new toolkit::ImageView(contentView()))
{
    setObjectName(QStringLiteral("zrCommonCell"));
    setSeparatorVisible(false);
    const double w = toolkit::Screen::bounds().width();
    // The height follows the shared font size, so the 30-point icon is centred vertically; with a
    // size of 16, h is 48 and the icon sits at y 9.
    const double h = getCellHeight();
    iconImageView_->setObjectName(QStringLiteral("iconImageView"));
    iconImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    toolkit::setFrame(iconImageView_, 15, (h - 30) / 2, 30, 30);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    // The title starts at 56 (15 margin, 30 icon, 11 gap), and a width of w - 71 leaves a 15-point
    // right margin.
    toolkit::setFrame(titleLabel_, 56, 0, w - 71, h);
    ProfileStyle::setTextColor(titleLabel_, UIColorUtility::colorWithHex(0x333333, 1));
    titleLabel_->setFont(toolkit::Fonts::systemFont(18));
    topLine_->setObjectName(QStringLiteral("topLine"));
    ProfileStyle::placeHairline(topLine_, 0, 0, w);
    bottomLine_->setObjectName(QStringLiteral("bottomLine"));
    ProfileStyle::placeHairline(bottomLine_, 56, h - 0.5, w);
    // The dot keeps this place for the cell's life: 30 points left of the
    // title's right edge.
    notReadFlag_->setObjectName(QStringLiteral("notReadFlag"));
    notReadFlag_->setImage(UIImageBrom::imageWithName("ExploreNewNotify.png"));
    toolkit::setFrame(notReadFlag_, 56 + (w - 71) - 30, (h - 12) / 2, 10, 12);
    notReadFlag_->hide();
}

// The shared size is read on each call, so a font change alters later heights; a size of 16 gives
// 48.
double ZRCommonCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 32; }

void ZRCommonCell::setHasNotRead(bool hasNotRead)
{
    hasNotRead_ = hasNotRead;
    notReadFlag_->setVisible(hasNotRead);
}

void ZRCommonCell::refeshUI()
{
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    // The icon becomes a square of side h - 20 with 10-point margins; with h 48 it is 28 by 28 at
    // (15, 10).
    toolkit::setFrame(iconImageView_, 15, 10, h - 20, h - 20);
    // The icon's right edge is h - 5, so the title starts 15 points after it; with w 375 and h 48
    // it is at x 58 and 302 wide.
    toolkit::setFrame(titleLabel_, h + 10, 0, w - h - 25, h);
    titleLabel_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, ZRCommon::sharedInstance().currentFontSize()));
    iconImageView_->setImage(iconImage_);
    titleLabel_->setText(title_);
    topLine_->setVisible(isFirst_);
    if (isLast_) {
        ProfileStyle::placeHairline(bottomLine_, 0, h - 0.5, w);
    } else {
        // The title's new x is read back so that the bottom line of inner rows begins under the
        // title text.
        const double x = toolkit::frame(titleLabel_).x();
        ProfileStyle::placeHairline(bottomLine_, x, h - 0.5, w - x);
    }
}
