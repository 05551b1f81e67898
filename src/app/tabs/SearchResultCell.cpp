/*
 * Draws one global-search row: a 45-point head at the left, and a name line above a wrapped
 * description line to its right. The row's data comes from a result object set with setResultInfo,
 * and layoutSubviews fills every view on each layout pass. A group's picture and topic come from
 * ContactDirectory. A user's picture and online status also come from ContactDirectory, but the
 * user's description comes from KX_IMManager.
 */
#include "app/tabs/SearchResultCell.h"

#include "app/seams/ContactDirectory.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageRotate.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPainter>

namespace {

// Sets a label's text colour through its palette.
void colour(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

}  // namespace

SearchResultCell::SearchResultCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier, Style::Subtitle),
      head_(new toolkit::ImageView(contentView())),
      name_(new QLabel(contentView())),
      desc_(new QLabel(contentView())) {
    head_->setObjectName("searchResultHead");
    head_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    name_->setObjectName("searchResultName");
    name_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 17));
    colour(name_, UIColorUtility::spectralColorBlueColor());
    desc_->setObjectName("searchResultDesc");
    desc_->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 12));
    desc_->setWordWrap(true);
    // The description may wrap, inside the 30-point frame that layoutSubviews gives it.
    colour(desc_, Qt::gray);
}

void SearchResultCell::setResultInfo(const base::Value& info) {
    resultInfo_ = info;
    layoutSubviews();
}

void SearchResultCell::setIsGroup(bool group) {
    // Setting the same kind again skips a layout pass.
    if (group == isGroup_) return;
    isGroup_ = group;
    layoutSubviews();
}

void SearchResultCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = contentView()->width();
    const double h = contentView()->height();
    // The head is vertically centred: in a 65-high row it sits at y 10.
    toolkit::setFrame(head_, 10, (h - 45) / 2, 45, 45);
    // headRight is the head's right edge: the 10-point inset plus its 45-point width.
    const double headRight = 55;
    // Both labels start 10 right of the head, at x 65. Their width w − 85 leaves a 20-point right
    // margin: in a 320-wide row they are 235 wide.
    toolkit::setFrame(name_, headRight + 10, 10, w - headRight - 30, 20);
    toolkit::setFrame(desc_, headRight + 10, 33, w - headRight - 30, 30);
    name_->setText(QString::fromStdString(PayloadJson::text(resultInfo_, "Name")));

    // Data is fetched anew on every layout, so a resize also refreshes the picture, the status and
    // the text.
    ContactDirectory& directory = ContactDirectory::shared();
    if (isGroup_) {
        head_->setCornerRadius(5);
        const std::string groupId = PayloadJson::text(resultInfo_, "GroupId");
        head_->setImage(directory.getGroupImageByGroupId(groupId));
        desc_->setText(QString::fromStdString(PayloadJson::text(directory.getGroupCardByGroupId(groupId), "Topic")));
    } else {
        // A radius of 22.5, half of 45, makes the user's head a circle; a group's head keeps a
        // radius of 5.
        head_->setCornerRadius(22.5);
        const std::string jid = PayloadJson::text(resultInfo_, "XmppId");
        QImage image = directory.getUserHeaderImageByUserId(jid);
        const auto status = directory.userOnlineStatus(jid);
        // The head turns grey unless a status is known and is "online" or "away". A user with no
        // status at all is shown as offline.
        if (!status || (*status != "online" && *status != "away")) image = UIImageRotate::grayImage(image);
        head_->setImage(image);
        desc_->setText(QString::fromStdString(
            PayloadJson::text(KX_IMManager::sharedInstance()->getUserInfoByUserId(jid), "DescInfo")));
    }
}

void SearchResultCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    const double left = 65 - 7;
    // Draws a 0.5-point separator along the bottom, starting at x 58 and running to the right
    // edge.
    painter.fillRect(QRectF(left, height() - 0.5, width() - left, 0.5), QColor(0xDD, 0xDD, 0xDD));
}
