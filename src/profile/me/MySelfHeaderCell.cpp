/*
 * Lays out the header row on a white panel sized from the screen width and getCellHeight, and
 * fills it in refreshUI from the IM manager's stored record for the last jid. The constructor and
 * refreshUI compute the avatar and title frames from the same height, so calling refreshUI after a
 * font change moves them to the new size. The account label and QR icon keep their constructor
 * frames.
 */
#include "profile/me/MySelfHeaderCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

MySelfHeaderCell::MySelfHeaderCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      rootView_(ProfileStyle::makeFilledView(contentView(), Qt::white)),
      headerImageView_(new toolkit::ImageView(rootView_)),
      titleLabel_(new QLabel(rootView_)),
      accountLabel_(new QLabel(rootView_)),
      qrCodeImageView_(new toolkit::ImageView(rootView_))
{
    setObjectName(QStringLiteral("mySelfHeaderCell"));
    setSeparatorVisible(false);
    setAccessoryType(Accessory::DisclosureIndicator);
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(rootView_, 0, 0, w, h);
    headerImageView_->setCornerRadius(5);
    headerImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // The avatar is a square with a 10-point margin on every side: at font size 16 the row is 78
    // tall, so the avatar is 58 x 58 at (10, 10).
    toolkit::setFrame(headerImageView_, 10, 10, h - 20, h - 20);
    const QRectF avatar = toolkit::frame(headerImageView_);
    // The title starts 20 points right of the avatar, 10 below its top, and leaves 60 points on
    // the right for the QR icon and arrow. Example: screen width 375 and avatar right 68 give x 88
    // and width 247.
    toolkit::setFrame(titleLabel_, avatar.right() + 20, avatar.top() + 10, w - avatar.right() - 60, 20);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(toolkit::Fonts::systemFont(18));
    ProfileStyle::setTextColor(titleLabel_, UIColorUtility::spectralColorGrayDarkColor());
    const QRectF title = toolkit::frame(titleLabel_);
    // Same x, width and height as the title, 5 points under it.
    toolkit::setFrame(accountLabel_, title.x(), title.bottom() + 5, title.width(), title.height());
    accountLabel_->setObjectName(QStringLiteral("accountLabel"));
    accountLabel_->setFont(toolkit::Fonts::systemFont(14));
    ProfileStyle::setTextColor(accountLabel_, UIColorUtility::spectralColorGrayDarkColor());
    qrCodeImageView_->setCornerRadius(5);
    qrCodeImageView_->setImage(UIImageBrom::imageWithName("QRCode"));
    // A square of side h - 40 placed at x = w - h; with w 375 and h 78 it is 38 x 38 at x 297, y
    // 20.
    toolkit::setFrame(qrCodeImageView_, w - h, 20, h - 40, h - 40);
    // Lines along the top and the bottom of the row, over the panel.
    QWidget* top = ProfileStyle::makeFilledView(this, UIColorUtility::zarvoSplitLineColor());
    ProfileStyle::placeHairline(top, 0, 0, w);
    QWidget* bottom = ProfileStyle::makeFilledView(this, UIColorUtility::zarvoSplitLineColor());
    // The bottom line sits half a point above the row's lower edge so it stays inside the cell.
    ProfileStyle::placeHairline(bottom, 0, h - 0.5, w);
}

double MySelfHeaderCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 62; }

void MySelfHeaderCell::refreshUI()
{
    const double w = toolkit::Screen::bounds().width();
    const double h = getCellHeight();
    toolkit::setFrame(headerImageView_, 10, 10, h - 20, h - 20);
    const QRectF avatar = toolkit::frame(headerImageView_);
    toolkit::setFrame(titleLabel_, avatar.right() + 20, avatar.top() + 10, w - avatar.right() - 60, 20);
    // Replaces the constructor's 18-point title font with the current chat size; the account label
    // keeps 14.
    titleLabel_->setFont(toolkit::Fonts::systemFont(ZRCommon::sharedInstance().currentFontSize()));

    auto manager = KX_IMManager::sharedInstance();
    const std::string jid = manager->getLastJid();
    base::Value row = manager->getUserInfoByUserId(jid);
    if (!row.is_object()) {
        // Not stored yet: the card fetch stores it.
        manager->getPirunUserInfoForUser(manager->getLastUserName().value_or(""));
        row = manager->getUserInfoByUserId(jid);
    }
    headerImageView_->setImage(QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(jid)));
    titleLabel_->setText(QString::fromStdString(PayloadJson::text(row, "Name")));
    // The account line joins a fixed label with the record's "UserId" text.
    accountLabel_->setText(
        QString::fromUtf8("%1号:%2").arg(QStringLiteral("Pirun"), QString::fromStdString(PayloadJson::text(row, "UserId"))));
}
