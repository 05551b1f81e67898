/*
 * Builds the profile's avatar row: a fixed white panel holding a title and a 70-point rounded
 * avatar, with a tap handler on the avatar only. setPhotoData only stores the bytes, so refreshUI
 * must be called after it to show them; the profile screen's cellForRowAtIndexPath calls them in
 * that order.
 */
#include "profile/info/IconCellTableViewCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QLabel>

IconCellTableViewCell::IconCellTableViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      panel_(ProfileStyle::makeFilledView(contentView(), Qt::white)),
      title_(new QLabel(panel_)),
      avatar_(new toolkit::ImageView(panel_))
{
    setObjectName(QStringLiteral("iconCell"));
    setSeparatorVisible(false);
    setSelectionStyle(SelectionStyle::None);
    // White to the row's right edge, under the disclosure arrow too.
    toolkit::setBackgroundColor(this, Qt::white);
    setAccessoryType(Accessory::DisclosureIndicator);
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Frames follow the screen width, not the cell's. On a 375-wide screen the avatar spans
    // 275..345, leaving 30 on the right for the disclosure arrow.
    const double w = toolkit::Screen::bounds().width();
    toolkit::setFrame(panel_, 0, 0, w, 100);
    title_->setText(QString::fromUtf8("头像"));
    title_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, 20));
    ProfileStyle::setTextColor(title_, Qt::gray);
    toolkit::setFrame(title_, 10, 5, w - 140, 90);
    avatar_->setObjectName(QStringLiteral("avatarView"));
    avatar_->setCornerRadius(5);
    avatar_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    toolkit::setFrame(avatar_, w - 100, 15, 70, 70);
    // A tap on the avatar calls onHeaderClick_; a tap elsewhere on the row is left to the table.
    new toolkit::TapGestureRecognizer(avatar_, [this](toolkit::TapGestureRecognizer&) {
        if (onHeaderClick_) onHeaderClick_();
    });
}

void IconCellTableViewCell::setPhotoData(const QByteArray& jpeg) { photoData_ = jpeg; }

void IconCellTableViewCell::refreshUI()
{
    if (!photoData_.isEmpty()) {
        QImage image = QImage::fromData(photoData_);
        // Marking the decoded image with the screen scale makes it draw at its size in points
        // rather than in pixels.
        image.setDevicePixelRatio(toolkit::Screen::scale());
        avatar_->setImage(image);
        return;
    }
    auto manager = KX_IMManager::sharedInstance();
    // With no picked photo, the avatar falls back to the stored head image of the last signed-in
    // id.
    avatar_->setImage(QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(manager->getLastJid())));
}
