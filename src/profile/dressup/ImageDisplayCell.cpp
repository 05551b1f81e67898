/*
 * Builds a row of tappable, aspect-filling image views and positions them by the screen size, not
 * by the cell's own width. setImages replaces every view and lays the new ones out at once. A tap
 * reports the tile's position in the row through onSelect_.
 */
#include "profile/dressup/ImageDisplayCell.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

ImageDisplayCell::ImageDisplayCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier)
{
    setObjectName(QStringLiteral("imageDisplayCell"));
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
}

QSizeF ImageDisplayCell::getImageSize()
{
    // The lambda runs only on the first call, so later screen changes do not alter the size it
    // returns.
    static const QSizeF size = [] {
        const QSizeF screen = toolkit::Screen::bounds().size();
        const float width = static_cast<float>((screen.width() - 40) / 3);
        const float height = static_cast<float>(width / screen.width() * screen.height());
        return QSizeF(width, height);
    }();
    return size;
}

void ImageDisplayCell::setImages(const std::vector<QImage>& images)
{
    // Old views are deleted at the next event-loop turn. Dropping them from imageViews_ keeps them
    // out of layout until then.
    for (toolkit::ImageView* view : imageViews_) view->deleteLater();
    imageViews_.clear();
    for (size_t i = 0; i < images.size(); ++i) {
        auto* view = new toolkit::ImageView(contentView());
        view->setObjectName(QStringLiteral("tile%1").arg(10000 + static_cast<int>(i)));
        view->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        // This grey is all an empty tile shows.
        toolkit::setBackgroundColor(view, toolkit::rgba(0xEBECEF));
        view->setImage(images[i]);
        const int index = static_cast<int>(i);
        new toolkit::TapGestureRecognizer(view, [this, index](toolkit::TapGestureRecognizer&) {
            if (onSelect_) onSelect_(index);
        });
        view->show();
        imageViews_.push_back(view);
    }
    layoutSubviews();
}

void ImageDisplayCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const QSizeF screen = toolkit::Screen::bounds().size();
    const double n = static_cast<double>(imageViews_.size());
    if (n == 0) return;
    // With three tiles, f = (screen width - 40) / 3, the same width getImageSize gives, so
    // thumbnails fit their tiles. On a 375-point screen f is about 111.7, and the tiles start at x
    // 10, 131.7 and 253.3.
    const double f = (screen.width() - (n * 10 + 10)) / n;
    const double h = f / screen.width() * screen.height();
    for (size_t k = 0; k < imageViews_.size(); ++k) toolkit::setFrame(imageViews_[k], 10 + k * (f + 10), 10, f, h);
}
