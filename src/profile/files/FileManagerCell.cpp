/*
 * Shows one file message as a list row with an optional checkbox and a delete button revealed by a
 * swipe. setCellMessage fills the labels from the message and keeps the full file name, which
 * layoutSubviews elides to the current width each time it runs. setIsSelect, revealDelete and
 * setCellMessage all lay out again. The mouse handlers tell a tap, passed on to the table cell,
 * from a horizontal drag, which shows or hides the delete button. A press on that button calls
 * onDelete_ with this cell.
 */
#include "profile/files/FileManagerCell.h"

#include "profile/common/ProfileNeighbours.h"
#include "profile/common/ProfileStyle.h"
#include "profile/files/FileMessageFacts.h"

#include "general/categories/NSDateCategory.h"
#include "general/categories/UIImageBrom.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

FileManagerCell::FileManagerCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier),
      selectBtn_(new toolkit::ImageView(contentView())),
      fileIcon_(new toolkit::ImageView(contentView())),
      nameLabel_(new QLabel(contentView())),
      sizeLabel_(new QLabel(contentView())),
      descLabel_(new QLabel(contentView())),
      statusLabel_(new QLabel(contentView())),
      deleteButton_(new QPushButton(this))
{
    setObjectName(QStringLiteral("fileManagerCell"));
    setSelectionStyle(SelectionStyle::None);
    selectBtn_->setObjectName(QStringLiteral("selectBtn"));
    fileIcon_->setObjectName(QStringLiteral("fileIcon"));
    fileIcon_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setFont(toolkit::Fonts::systemFont(15));
    nameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ProfileStyle::setTextColor(nameLabel_, Qt::black);
    for (QLabel* label : {sizeLabel_, descLabel_}) {
        label->setFont(toolkit::Fonts::systemFont(12));
        ProfileStyle::setTextColor(label, toolkit::rgba(0xAAAAAA));
    }
    sizeLabel_->setObjectName(QStringLiteral("sizeLabel"));
    descLabel_->setObjectName(QStringLiteral("descLabel"));
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setFont(toolkit::Fonts::boldSystemFont(12));
    ProfileStyle::setTextColor(statusLabel_, toolkit::rgba(0xAAAAAA));
    statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    deleteButton_->setObjectName(QStringLiteral("deleteButton"));
    deleteButton_->setText(ProfileStyle::text("common_delete"));
    deleteButton_->setFont(toolkit::Fonts::systemFont(15));
    deleteButton_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #FF3B30; border: none; }"));
    deleteButton_->hide();
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        if (onDelete_) onDelete_(*this);
    });
}

void FileManagerCell::setCellMessage(const MessagePtr& message)
{
    message_ = message;
    // A null message leaves the previous texts and icon in place.
    if (!message) return;
    auto manager = KX_IMManager::sharedInstance();
    const FileMessageFacts facts = FileMessageFacts::of(*message, manager->getDownloadFilePath());
    std::string status;
    // Incoming files show downloaded or not downloaded; any other direction shows sent.
    if (message->messageDirection == Message::kIncoming)
        status = facts.isDownloaded() ? "common_already_download" : "common_not_download";
    else
        status = "common_sent";
    fullName_ = QString::fromStdString(facts.name);
    nameLabel_->setToolTip(fullName_);
    sizeLabel_->setText(QString::fromStdString(facts.size));
    const std::string date = NSDateCategory::formattedDateDescription(static_cast<double>(message->messageDate));
    descLabel_->setText(QString::fromStdString(date + " " + FileMessageFacts::partyText(*message)));
    statusLabel_->setText(ProfileStyle::text(status));
    // The icon comes from the text after the last dot: "report.final.pdf" gives "pdf".
    fileIcon_->setImage(ProfileNeighbours::shared().fileIconForExtension(
        QFileInfo(QString::fromStdString(facts.name)).suffix().toStdString()));
    // Lays out at once so the new name is elided to the current width.
    layoutSubviews();
}

void FileManagerCell::setIsSelect(bool isSelect)
{
    isSelect_ = isSelect;
    selectBtn_->setVisible(isSelect);
    layoutSubviews();
}

void FileManagerCell::setCellSelected(bool selected)
{
    selected_ = selected;
    selectBtn_->setImage(UIImageBrom::imageWithName(selected ? "common_checkbox_yes_44px.png" : "common_checkbox_no_44px.png"));
}

void FileManagerCell::revealDelete(bool shown)
{
    revealed_ = shown;
    deleteButton_->setVisible(shown);
    layoutSubviews();
}

void FileManagerCell::prepareForReuse()
{
    // A reused cell always starts with its delete button hidden and its content in place.
    revealDelete(false);
}

void FileManagerCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const double shift = revealed_ ? kDeleteWidth : 0;
    // Revealing moves the whole content kDeleteWidth to the left instead of narrowing it.
    contentView()->move(static_cast<int>(-shift), 0);
    const double w = contentView()->width();
    const double h = height();
    // Outside select mode the checkbox gets an empty frame, so the icon starts at x 10. Example
    // for 375-wide content: without the checkbox the name starts at 80 and is 285 wide; with it,
    // at 120 and 245 wide.
    if (isSelect_) toolkit::setFrame(selectBtn_, 10, (h - 30) / 2, 30, 30);
    else toolkit::setFrame(selectBtn_, 0, 0, 0, 0);
    const QRectF check = toolkit::frame(selectBtn_);
    toolkit::setFrame(fileIcon_, check.right() + 10, 10, 60, 60);
    const QRectF icon = toolkit::frame(fileIcon_);
    const double nameWidth = w - icon.right() - 20;
    toolkit::setFrame(nameLabel_, icon.right() + 10, icon.top(), nameWidth, 20);
    // A long name keeps its start and its extension.
    nameLabel_->setText(nameLabel_->fontMetrics().elidedText(fullName_, Qt::ElideMiddle, static_cast<int>(nameWidth)));
    const QRectF name = toolkit::frame(nameLabel_);
    toolkit::setFrame(sizeLabel_, name.x(), name.bottom() + 5, nameWidth, 15);
    // The description stops 50 short so the 40-wide status label fits at w - 50.
    toolkit::setFrame(descLabel_, name.x(), toolkit::frame(sizeLabel_).bottom() + 2, nameWidth - 50, 15);
    toolkit::setFrame(statusLabel_, w - 50, toolkit::frame(descLabel_).top(), 40, 15);
    toolkit::setFrame(deleteButton_, width() - kDeleteWidth, 0, kDeleteWidth, h);
    deleteButton_->raise();
}

void FileManagerCell::mousePressEvent(QMouseEvent* event)
{
    pressAt_ = event->position();
    dragging_ = false;
    toolkit::TableViewCell::mousePressEvent(event);
}

void FileManagerCell::mouseMoveEvent(QMouseEvent* event)
{
    const double dx = event->position().x() - pressAt_.x();
    // Only horizontal movement counts, and past 30 points the gesture becomes a swipe. The move is
    // accepted and not passed to the base cell.
    if (std::abs(dx) > 30) dragging_ = true;
    event->accept();
}

void FileManagerCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_) {
        const double dx = event->position().x() - pressAt_.x();
        // The release position decides: ending left of the press reveals the button and ending
        // right hides it. The base cell does not get this release.
        revealDelete(dx < 0);
        dragging_ = false;
        return;
    }
    // While the button is shown, a tap only hides it.
    if (revealed_) {
        revealDelete(false);
        return;
    }
    toolkit::TableViewCell::mouseReleaseEvent(event);
}
