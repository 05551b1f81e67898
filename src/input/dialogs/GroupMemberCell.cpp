/*
 * Builds a member row for the mention picker. The constructor creates the head image view and the
 * name label once. refreshUI fills them from the stored jid and name each time the row is reused.
 * layoutSubviews places them against the content view's current height.
 */
#include "input/dialogs/GroupMemberCell.h"

#include "general/categories/UIColorUtility.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "input/services/InputServices.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>

GroupMemberCell::GroupMemberCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier)
{
    head_ = new toolkit::ImageView(contentView());
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    head_->setCornerRadius(3);
    nameLabel_ = new QLabel(contentView());
    nameLabel_->setObjectName("nameLabel");
    nameLabel_->setFont(toolkit::Fonts::systemFont(16));
    QPalette palette = nameLabel_->palette();
    palette.setColor(QPalette::WindowText, UIColorUtility::zarvoTextBlackColor());
    nameLabel_->setPalette(palette);
}

void GroupMemberCell::refreshUI()
{
    nameLabel_->setText(QString::fromStdString(name_));
    auto manager = InputServices::imManager();
    // If there is no IM manager, or it returns no image, the bundled default head is shown.
    QImage head = manager ? QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(jid_)) : QImage();
    if (head.isNull()) head = toolkit::ImageBundle::shared().image(QStringLiteral("default_header_2.png"));
    head_->setImage(head);
}

void GroupMemberCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const double H = contentView()->height();
    // In a 60-point row the 40-point head sits at y 10. The name starts 12 points right of the
    // head and stops 10 points short of the right edge.
    toolkit::setFrame(head_, 10, (H - 40) / 2, 40, 40);
    toolkit::setFrame(nameLabel_, 62, 0, contentView()->width() - 72, H);
}
