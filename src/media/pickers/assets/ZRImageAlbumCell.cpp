/*
 * Draws one group row of the older picker: a 78-point square poster, the group's title and item
 * count to its right, and a thin split line along the bottom. `bind` fills the labels and loads
 * the poster from the group's last asset, then lays the row out again. `layoutSubviews` places the
 * three views from the content view's current size.
 */
#include "media/pickers/assets/ZRImageAlbumCell.h"

#include "media/library/AssetImageLoader.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPainter>

ZRImageAlbumCell::ZRImageAlbumCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier) {
    setAccessoryType(Accessory::DisclosureIndicator);
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    poster_ = new toolkit::ImageView(contentView());
    poster_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    title_ = new QLabel(contentView());
    title_->setObjectName("groupTitleLabel");
    title_->setFont(toolkit::Fonts::systemFont(17));
    count_ = new QLabel(contentView());
    count_->setFont(toolkit::Fonts::systemFont(14));
    count_->setStyleSheet("color: #808080; background: transparent;");
    title_->setStyleSheet("color: black; background: transparent;");
}

QString ZRImageAlbumCell::displayName(const QString& groupName) {
    return groupName.toLower() == "camera roll" ? QString::fromUtf8("相机胶卷") : groupName;
}

void ZRImageAlbumCell::bind(const QString& groupName, const PhotoFetchResult& assets) {
    name_ = groupName;
    items_ = static_cast<long>(assets.count());
    title_->setText(displayName(groupName));
    count_->setText(QString::number(items_));
    QImage poster;
    // The last object is used as the poster. An empty group leaves `poster` null, which clears any
    // image left over when a row is reused.
    if (auto newest = assets.lastObject()) {
        // This is the pixel side of the poster request. At scale 2 it is 156, matching the
        // 78-point frame.
        const int h = static_cast<int>(78 * toolkit::Screen::scale());
        poster = AssetImageLoader::loadImage(newest->path(), QSize(h, h), ImageContentMode::AspectFill);
    }
    poster_->setImage(poster);
    layoutSubviews();
}

QString ZRImageAlbumCell::accessibilityText() const {
    // Uses the raw group name, not `displayName`, followed by the item count.
    return name_ + QString::fromUtf8("%1 张照片").arg(items_);
}

void ZRImageAlbumCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    // Guards against a layout pass that runs before the constructor has created the subviews.
    if (!title_) return;
    const double h = contentView()->height();
    // With the 90-point row height the poster sits at y 6. The text column starts at x 103; the
    // title ends 2 points above the centre line and the count starts 2 points below it. Both leave
    // 40 points free on the right.
    toolkit::setFrame(poster_, 15, (h - 78) / 2, 78, 78);
    const double x = 15 + 78 + 10;
    toolkit::setFrame(title_, x, h / 2 - 22, contentView()->width() - x - 40, 22);
    toolkit::setFrame(count_, x, h / 2 + 2, contentView()->width() - x - 40, 18);
}

void ZRImageAlbumCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    // The split line is half a point thick on the row's bottom edge and inset 5 points at each
    // side. It is drawn after the base paint, so it lies on top.
    painter.fillRect(QRectF(5, height() - 0.5, width() - 10, 0.5), UIColorUtility::zarvoSplitLineColor());
}
