/*
 * Draws one PrivacySettingItem as a title, a tick image and a right-aligned question label.
 * refreshUI applies the current shared font size and the item's state, then lays out at once.
 * layoutSubviews places the tick from the right edge, fits the title after it and gives the
 * question the space between them.
 */
#include "profile/privacy/PrivacySettingCell.h"

#include "profile/common/ProfileStyle.h"

#include "general/appearance/ZRCommon.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

PrivacySettingCell::PrivacySettingCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      titleLabel_(new QLabel(this)),
      descLabel_(new QLabel(this)),
      selectedImageView_(new toolkit::ImageView(this))
{
    setObjectName(QStringLiteral("privacySettingCell"));
    setSeparatorVisible(false);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    ProfileStyle::setTextColor(titleLabel_, UIColorUtility::zarvoTextBlackColor());
    descLabel_->setObjectName(QStringLiteral("descLabel"));
    descLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProfileStyle::setTextColor(descLabel_, UIColorUtility::zarvoTextLightColor());
    selectedImageView_->setObjectName(QStringLiteral("selectedImageView"));
    selectedImageView_->setImage(UIImageBrom::imageWithName("privacy_selected"));
}

double PrivacySettingCell::getCellHeight() { return ZRCommon::sharedInstance().currentFontSize() + 32; }

void PrivacySettingCell::refreshUI()
{
    const double s = ZRCommon::sharedInstance().currentFontSize();
    // The title is 2 points and the question 4 points below the shared size; a size of 16 gives 14
    // and 12.
    titleLabel_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, s - 2));
    descLabel_->setFont(toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, s - 4));
    titleLabel_->setText(QString::fromStdString(item_.title));
    const bool questionRow = item_.isVerifyMode && item_.mode == 2;
    setAccessoryType(questionRow ? Accessory::DisclosureIndicator : Accessory::None);
    selectedImageView_->setVisible(item_.isSelected);
    // The question shows only on the question row while it is ticked.
    descLabel_->setVisible(questionRow && item_.isSelected);
    descLabel_->setText(QString::fromStdString(item_.question));
    // Laid out immediately because the title width depends on the new text.
    layoutSubviews();
}

void PrivacySettingCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    const double h = height();
    const bool questionRow = item_.isVerifyMode && item_.mode == 2;
    // On the question row the tick moves 20 points further left, leaving room for the arrow.
    const double tickRight = questionRow ? 50 : 30;
    // The tick is a 22-point square; on a 375-wide ordinary row it sits at x 323.
    toolkit::setFrame(selectedImageView_, w - tickRight - 22, (h - 22) / 2, 22, 22);
    // The title takes its text width plus 4, capped; on a 375-wide question row the cap is 278.
    const double titleWidth = std::min<double>(titleLabel_->sizeHint().width() + 4, w - 15 - tickRight - 32);
    toolkit::setFrame(titleLabel_, 15, 0, titleWidth, h);
    const double descLeft = 15 + titleWidth + 10;
    // The question fills the space from 10 past the title to 10 before the tick, never less than
    // zero.
    toolkit::setFrame(descLabel_, descLeft, 0, std::max(0.0, w - tickRight - 22 - 10 - descLeft), h);
}
