#include "profile/me/MySettingCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

MySettingCell::MySettingCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      rootView_(ProfileStyle::makeFilledView(contentView(), Qt::white)),
      iconImageView_(new toolkit::ImageView(rootView_)),
      titleLabel_(new QLabel(rootView_))
{
    setObjectName(QStringLiteral("mySettingCell"));
    setSeparatorVisible(false);
    setAccessoryType(Accessory::DisclosureIndicator);
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(rootView_, 0, 0, w, h);
    iconImageView_->setCornerRadius(5);
    // The icon is a square inset 10 points from the top. For example, a row height of 43 gives a
    // 23 by 23 icon at (10, 10).
    toolkit::setFrame(iconImageView_, 10, 10, h - 20, h - 20);
    const QRectF icon = toolkit::frame(iconImageView_);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(toolkit::Fonts::systemFont(18));
    ProfileStyle::setTextColor(titleLabel_, UIColorUtility::spectralColorGrayDarkColor());
    // The title starts 20 points past the icon and is top-aligned with it. Its width leaves 60
    // points past the icon's right edge unused.
    toolkit::setFrame(titleLabel_, icon.right() + 20, icon.top(), w - icon.right() - 60, 25);
}

// For example, a chat font size of 16 gives a row height of 43.
double MySettingCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 27; }

// Builds the me tab's settings row: a white filled view spanning the screen width, holding a
// rounded icon and a title label, all sized from the chat font size. The constructor lays them out
// once with an 18-point title. refreshUI redoes the layout for the current font size and sets the
// icon image and the "设置" text, so the row shows neither until refreshUI runs.
void MySettingCell::refreshUI()
{
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(iconImageView_, 10, 10, h - 20, h - 20);
    const QRectF icon = toolkit::frame(iconImageView_);
    toolkit::setFrame(titleLabel_, icon.right() + 20, icon.top(), w - icon.right() - 60, 20);
    titleLabel_->setFont(toolkit::Fonts::systemFont(ZRCommon::sharedInstance().currentFontSize()));
    iconImageView_->setImage(UIImageBrom::imageWithName("MoreSetting.png"));
    titleLabel_->setText(QString::fromUtf8("设置"));
}
