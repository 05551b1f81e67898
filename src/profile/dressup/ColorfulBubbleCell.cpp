/*
 * Shows a row of pictures as equal-width tiles on a blue content view and reports taps by tile
 * index. setBubbles discards the old tiles, builds one tile holding one aspect-fit ImageView per
 * picture, then lays them out. layoutSubviews reads bubbles_ alongside tiles_, so the two vectors
 * must keep the same length and order.
 */
#include "profile/dressup/ColorfulBubbleCell.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

ColorfulBubbleCell::ColorfulBubbleCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier)
{
    setObjectName(QStringLiteral("colorfulBubbleCell"));
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
    toolkit::setBackgroundColor(contentView(), toolkit::rgba(0x29B8E7));
}

void ColorfulBubbleCell::setBubbles(const std::vector<QImage>& bubbles)
{
    // Old tiles are only scheduled for deletion and disappear at the next event-loop turn.
    // Clearing tiles_ keeps layout from touching them until then.
    for (QWidget* tile : tiles_) tile->deleteLater();
    tiles_.clear();
    bubbles_ = bubbles;
    for (size_t i = 0; i < bubbles.size(); ++i) {
        auto* tile = new QWidget(contentView());
        tile->setObjectName(QStringLiteral("bubbleTile%1").arg(10000 + static_cast<int>(i)));
        toolkit::setBackgroundColor(tile, Qt::red);
        auto* image = new toolkit::ImageView(bubbles[i], tile);
        image->setObjectName(QStringLiteral("bubbleImage"));
        image->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
        const int index = static_cast<int>(i);
        new toolkit::TapGestureRecognizer(tile, [this, index](toolkit::TapGestureRecognizer&) {
            if (onSelect_) onSelect_(index);
        });
        tile->show();
        tiles_.push_back(tile);
    }
    layoutSubviews();
}

void ColorfulBubbleCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const double n = static_cast<double>(tiles_.size());
    if (n == 0) return;
    // Ten-point gaps at both ends and between tiles share the width with the tiles. For a width of
    // 320 and two tiles, e = (320 - 30) / 2 = 145, so the tiles start at x 10 and x 165.
    const double e = (contentView()->width() - (n * 10 + 10)) / n;
    for (size_t k = 0; k < tiles_.size(); ++k) {
        const QImage& image = bubbles_[k];
        // The tile height follows the picture's height-to-width ratio. A null or zero-width
        // picture gives a square tile.
        const double ratio = image.isNull() || image.width() == 0 ? 1 : double(image.height()) / image.width();
        toolkit::setFrame(tiles_[k], 10 + k * (e + 10), 10, e, e * ratio);
        if (auto* view = tiles_[k]->findChild<toolkit::ImageView*>(QStringLiteral("bubbleImage")))
            toolkit::setFrame(view, 0, 0, e, e * ratio);
    }
}
