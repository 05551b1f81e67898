/*
 * Shows one settings row: a wrapped title, a right-aligned description and a hidden check mark,
 * all in the content view. refreshUI reads the current item, resizes the fonts to the chat font
 * size, sets the accessory, title and check mark, lays out the row, and sets the description last.
 * Layout centres each part vertically within getCellHeight, not within the widget's own height.
 */
#include "contacts/settings/FriendSettingCell.h"

#include "contacts/common/ContactImages.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/settings/FriendSettingItem.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

FriendSettingCell::FriendSettingCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      title_(new QLabel(contentView())),
      desc_(new QLabel(contentView())),
      check_(new toolkit::ImageView(ContactImages::named("chat_group_selected@2x.png"), contentView())) {
    setObjectName("FriendSettingCell");
    title_->setObjectName("titleLabel");
    title_->setWordWrap(true);
    title_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
    LabelStyle::setColor(title_, UIColorUtility::zarvoTextBlackColor());
    desc_->setObjectName("descLabel");
    desc_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    desc_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 14));
    LabelStyle::setColor(desc_, UIColorUtility::zarvoTextLightColor());
    check_->setObjectName("selectedImageView");
    check_->hide();
}

// A chat font size of 16 gives a row height of 48.
double FriendSettingCell::getCellHeight() { return ChatFontSize::currentFontSize() + 32; }

void FriendSettingCell::refreshUI() {
    const double f = ChatFontSize::currentFontSize();
    // The title is two points below the chat font size and the description four below, so size 16
    // gives 14 and 12.
    title_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", f - 2));
    desc_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", f - 4));
    const bool question = item_ && item_->isQuestionRow();
    setAccessoryType(question ? Accessory::DisclosureIndicator : Accessory::None);
    title_->setText(item_ ? QString::fromStdString(item_->title) : QString());
    check_->setVisible(item_ && item_->isSelected);
    // Layout runs first, so the description label already has this row's frame when its text is
    // set.
    layoutSubviews();
    // The description shows the question only on the question row while it is chosen, and is
    // emptied on every other row.
    LabelStyle::setFittedText(desc_, question && item_->isSelected ? QString::fromStdString(item_->question) : QString());
}

void FriendSettingCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = width();
    const double h = getCellHeight();
    const bool question = item_ && item_->isQuestionRow();
    toolkit::setFrame(title_, 10, (h - 40) / 2, w - 145, 40);
    // On the question row, which carries the disclosure indicator, the check mark sits 20 further
    // left. With width 375 it is at 325 and the description at min(250, 220) = 220, ending 5 short
    // of the check; on other rows they are at 345 and 240.
    const double checkX = question ? w - 50 : w - 30;
    toolkit::setFrame(check_, checkX, (h - 20) / 2, 20, 20);
    // The question stands left of the check mark, clear of it.
    toolkit::setFrame(desc_, std::min(w - 125, checkX - 105), (h - 20) / 2, 100, 20);
    check_->raise();
}
