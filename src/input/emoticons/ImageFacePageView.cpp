/*
 * Lays out one page of collected stickers as a grid of 70-point buttons, four to a row, and posts
 * the collection notification when one is tapped. setItems stores the page's entries. layoutItems
 * creates a button per entry, or reuses it by finding it again by object name. itemTapHandle maps
 * a button's tag back to its entry.
 */
#include "input/emoticons/ImageFacePageView.h"

#include "base/NotificationCenter.h"
#include "input/bar/IMTextBar.h"
#include "input/services/InputServices.h"
#include "input/stickers/CollectionFaceManager.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"

#include <QImageReader>

ImageFacePageView::ImageFacePageView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    toolkit::setFrame(this, frame);
}

// An entry is either a bare image name or an object with "imageName"; anything else gives "".
std::string ImageFacePageView::entryName(const base::Value& entry)
{
    if (entry.is_string()) return entry.get<std::string>();
    if (entry.is_object()) {
        auto it = entry.find("imageName");
        if (it != entry.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}

void ImageFacePageView::setItems(const base::Value& items)
{
    items_ = items.is_array() ? items : base::Value::array();
}

void ImageFacePageView::layoutItems()
{
    if (items_.empty()) return;
    const float W = float(toolkit::frame(this).width());
    const float H = float(toolkit::frame(this).height());
    // The gaps are equal: four 70-point tiles leave five horizontal gaps, and two rows leave three
    // vertical ones. For example, width 320 gives gapX 8, with tiles at x 8, 86, 164 and 242.
    const float gapX = (W - 280) / 5;
    const float gapY = (H - 140) / 3;
    CollectionFaceManager& stickers = InputServices::stickers();
    for (size_t i = 0; i < items_.size(); ++i) {
        const int tag = 1000 + int(i);
        auto* tile = findChild<StateButton*>(QStringLiteral("tile%1").arg(tag), Qt::FindDirectChildrenOnly);
        if (!tile) {
            tile = new StateButton(this);
            tile->setObjectName(QStringLiteral("tile%1").arg(tag));
            tile->setProperty("tag", tag);
            connect(tile, &StateButton::clicked, this, [this, tag] { itemTapHandle(tag); });
        }
        const int column = int(i % 4), row = int(i / 4);
        toolkit::setFrame(tile, gapX + (gapX + 70) * column, gapY + (gapY + 70) * row, 70, 70);
        const std::string name = entryName(items_[i]);
        QImage image;
        if (name == IMTextBar::kAddCollectionEmotion) {
            image = toolkit::ImageBundle::shared().image(QStringLiteral("EmoticonAddButton.png"));
        } else if (const auto path = stickers.getSourcePath(name)) {
            QImageReader reader(QString::fromStdString(*path));
            reader.setAutoTransform(true);
            image = reader.read();
            // Shown aspect-fit inside the tile.
            if (!image.isNull()) image = image.scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // A ratio of 2 makes the 140-pixel image draw at 70 points, the size of the tile.
            image.setDevicePixelRatio(2);
        }
        tile->setImage(image);
        tile->show();
    }
}

void ImageFacePageView::itemTapHandle(int tag)
{
    const int index = tag - 1000;
    // Tags start at 1000, so the index is the entry's position. A tag beyond the current items is
    // ignored.
    if (index < 0 || size_t(index) >= items_.size()) return;
    const std::string name = entryName(items_[size_t(index)]);
    std::string object = name;
    // The add entry is posted under its own name. A sticker is posted as its source path, or as ""
    // when no path is found.
    if (name != IMTextBar::kAddCollectionEmotion) object = InputServices::stickers().getSourcePath(name).value_or("");
    base::NotificationCenter::defaultCenter().post(IMTextBar::kCollectionEmotionHandleNotification, object);
}
