/*
 * Builds an album row on a TableViewCell: three overlapping thumbnails in its content view, a
 * gradient and video badge parented to the front thumbnail, and two labels. The constructor fixes
 * the thumbnail frames. layoutSubviews places the labels to the right of the stack using the
 * current content height. setVideoLayout shows or hides the gradient and badge together, and
 * isVideoLayout reads the state back from the badge.
 */
#include "media/pickers/photos/ZRPHAlbumsViewCell.h"

#include "media/controls/GradientView.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"

#include <QLabel>

namespace {

toolkit::ImageView* stackedThumbnail(QWidget* parent) {
    auto* view = new toolkit::ImageView(parent);
    view->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // A one-device-pixel white border: at scale 2 it is 0.5 points.
    view->setBorder(1.0 / toolkit::Screen::scale(), Qt::white);
    // Clicks go through the thumbnails to the cell, so the whole row responds.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

}  // namespace

ZRPHAlbumsViewCell::ZRPHAlbumsViewCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier, Style::Default) {
    setAccessoryType(Accessory::DisclosureIndicator);
    QWidget* content = contentView();
    // They are created back to front because a later sibling draws above an earlier one, which
    // puts imageView1, made last, on top.
    imageView3_ = stackedThumbnail(content);
    imageView2_ = stackedThumbnail(content);
    imageView1_ = stackedThumbnail(content);
    imageView3_->setObjectName("imageView3");
    imageView2_->setObjectName("imageView2");
    imageView1_->setObjectName("imageView1");
    // Each thumbnail nearer the front is 4 points larger and 2 points further left and down (62,
    // 66, 70), which gives the stacked look.
    toolkit::setFrame(imageView3_, 14, 8, 62, 62);
    toolkit::setFrame(imageView2_, 12, 10, 66, 66);
    toolkit::setFrame(imageView1_, 10, 12, 70, 70);
    gradient_ = new GradientView(imageView1_);
    gradient_->setStops({{0, QColor(0, 0, 0, 0)}, {0.5, QColor(0, 0, 0, 84)}, {1, QColor(0, 0, 0, 191)}});
    // The gradient covers the bottom 20 points of the 70-point front thumbnail.
    toolkit::setFrame(gradient_, 0, 50, 70, 20);
    gradient_->hide();
    videoBadge_ = new toolkit::ImageView(UIImageBrom::imageWithName("ZRPHVideoIcon"), imageView1_);
    videoBadge_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // The badge sits at the lower left of the gradient strip, y 58 to 66 inside 50 to 70.
    toolkit::setFrame(videoBadge_, 3, 58, 15, 8);
    videoBadge_->hide();
    title_ = new QLabel(content);
    title_->setObjectName("albumTitleLabel");
    title_->setFont(toolkit::Fonts::fontWithName("HelveticaNeue", 17));
    count_ = new QLabel(content);
    count_->setObjectName("albumCountLabel");
    count_->setFont(toolkit::Fonts::fontWithName("HelveticaNeue", 14));
    for (QLabel* label : {title_, count_}) {
        // Transparent backgrounds let the cell show behind the labels; the controller later sets a
        // stylesheet that keeps this and adds a colour.
        label->setStyleSheet("background: transparent;");
    }
}

void ZRPHAlbumsViewCell::setVideoLayout(bool video) {
    gradient_->setVisible(video);
    videoBadge_->setVisible(video);
}

bool ZRPHAlbumsViewCell::isVideoLayout() const { return !videoBadge_->isHidden(); }

void ZRPHAlbumsViewCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    if (!title_) return;  // the base lays out while it is built
    // Text starts 21 points right of the front thumbnail's edge (10 + 70), and the width leaves 8
    // points free on the right.
    const double x = 10 + 70 + 21;
    const double w = contentView()->width() - x - 8;
    const double middle = contentView()->height() / 2.0;
    const double titleH = title_->fontMetrics().height();
    // The title ends at the vertical middle and the count starts 4 points below it, so the pair
    // straddles the centre line.
    toolkit::setFrame(title_, x, middle - titleH, w, titleH);
    toolkit::setFrame(count_, x, middle + 4, w, count_->fontMetrics().height());
}
