/*
 * Lays out one row of up to four square sticker tiles across the screen's width and reports taps
 * to a delegate. setEmotionItems stores the row's entries and rebuilds the tiles. On reuse, the
 * tiles are found again by their object names, "tile1000" to "tile1003". A tap goes through
 * itemTapHandle, which flips the tile's mark when selection is allowed. It then hands the tile's
 * index, the row's section and the tile's current state to the delegate.
 */
#include "input/stickereditor/CollectionEmotionEditorCell.h"

#include "input/bar/IMTextBar.h"
#include "input/emoticons/ImageFacePageView.h"
#include "input/services/InputServices.h"
#include "input/stickereditor/CollectionEmotionEditorCellDelegate.h"
#include "input/stickereditor/EmotionEditorImageView.h"
#include "input/stickers/CollectionFaceManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"

#include <QImageReader>

CollectionEmotionEditorCell::CollectionEmotionEditorCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
}

double CollectionEmotionEditorCell::getCellHeight()
{
    // A 400-point-wide screen gives 100.5, half a point above the tile side of 100.
    return toolkit::Screen::bounds().width() * 0.25 + 0.5;
}

EmotionEditorImageView* CollectionEmotionEditorCell::tile(int index) const
{
    // Tiles are named "tile" plus 1000 plus the index, so index 2 is "tile1002"; only direct
    // children of the content view are searched.
    return contentView()->findChild<EmotionEditorImageView*>(QStringLiteral("tile%1").arg(1000 + index),
                                                            Qt::FindDirectChildrenOnly);
}

void CollectionEmotionEditorCell::setEmotionItems(const base::Value& items, const std::vector<bool>& selected)
{
    // A non-array value becomes an empty row, and setting up an empty row deletes every tile.
    items_ = items.is_array() ? items : base::Value::array();
    setUpEmotionViews(selected);
}

void CollectionEmotionEditorCell::setUpEmotionViews(const std::vector<bool>& selected)
{
    const float side = float(toolkit::Screen::bounds().width()) / 4;
    CollectionFaceManager& stickers = InputServices::stickers();
    // Entries past the fourth are ignored.
    const int count = int(std::min<size_t>(items_.size(), 4));
    for (int i = 0; i < count; ++i) {
        EmotionEditorImageView* view = tile(i);
        // A reused cell keeps its tiles; only a missing tile is created and connected, so each
        // tile's tap connection is made once.
        if (!view) {
            view = new EmotionEditorImageView(contentView());
            view->setObjectName(QStringLiteral("tile%1").arg(1000 + i));
            connect(view, &EmotionEditorImageView::tapped, this, [this, view] { itemTapHandle(view); });
        }
        toolkit::setFrame(view, side * i, 0, side, side);
        const std::string name = ImageFacePageView::entryName(items_[size_t(i)]);
        // The add sign fills a third of the tile and a sticker fills the tile less 30 points: with
        // a side of 100 these are about 33 and 70.
        if (name == IMTextBar::kAddCollectionEmotion) {
            view->setIsAdd(true);
            view->setImage(toolkit::ImageBundle::shared().image(QStringLiteral("EmotionEditorAdd.png")));
            view->setImageSize(QSizeF(side / 3, side / 3));
        } else {
            view->setIsAdd(false);
            QImage image;
            // A name without a path or an unreadable file leaves a null image, shown as an empty
            // tile.
            if (const auto path = stickers.getSourcePath(name)) {
                QImageReader reader(QString::fromStdString(*path));
                reader.setAutoTransform(true);
                image = reader.read();
            }
            view->setImage(image);
            view->setImageSize(QSizeF(side - 30, side - 30));
        }
        // A selection vector shorter than the row leaves the remaining tiles unselected.
        view->setViewSelected(size_t(i) < selected.size() && selected[size_t(i)]);
        view->show();
    }
    // Tiles beyond the entry count are deleted; for a tile that does not exist, the lookup gives
    // null and the delete does nothing.
    for (int i = count; i < 4; ++i) delete tile(i);
}

void CollectionEmotionEditorCell::itemTapHandle(EmotionEditorImageView* view)
{
    if (canSelect_) view->setViewSelected(!view->viewSelected());
    // The index is read back from the name: "tile1003".mid(4) is "1003", and minus 1000 gives 3.
    const int index = view->objectName().mid(4).toInt() - 1000;
    // The delegate is told even when selection is off, and then gets the tile's unchanged state.
    if (delegate_) delegate_->collectionEmotionEditorCellDidClickedItemAtIndex(this, index, section_, view->viewSelected());
}
