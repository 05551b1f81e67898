/*
 * Shows the stored favourite stickers as a table of four-tile rows ending with an add entry, and
 * toggles an edit mode for deleting them. The data source is the manager's list plus the add
 * marker. Edit mode is not a flag but the absence of that marker at the end, so rightItemHandle
 * enters it by removing the marker and leaves it by appending the marker again. Tile taps come
 * back through the cell delegate: in edit mode they change the selection and the bottom delete
 * bar. Otherwise the add tile opens the photo picker, whose pictures are encoded as JPEG, saved
 * through the manager and followed by a refresh.
 */
#include "input/stickereditor/CollectionEmotionEditorViewController.h"

#include "general/categories/UIColorUtility.h"
#include "input/bar/IMTextBar.h"
#include "input/emoticons/ImageFacePageView.h"
#include "input/services/InputServices.h"
#include "input/stickereditor/CollectionEmotionEditorCell.h"
#include "input/stickers/CollectionFaceManager.h"
#include "input/widgets/StateButton.h"
#include "media/library/AssetImageLoader.h"
#include "media/pickers/assets/ZRImagePickerController.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Height of the delete bar; the table shrinks by this amount while the bar exists.
constexpr double kDelBarHeight = 50;

bool isAddEntry(const base::Value& entry)
{
    // An entry is the add tile when its name equals the add marker.
    return ImageFacePageView::entryName(entry) == IMTextBar::kAddCollectionEmotion;
}

}  // namespace

CollectionEmotionEditorViewController::CollectionEmotionEditorViewController(QWidget* parent)
    : ZarvoViewController(parent)
{
}

void CollectionEmotionEditorViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, UIColorUtility::colorWithHex(0xECECEC, 1));
    setTitle(QStringLiteral("收藏的表情"));
    navigationItem()->setLeftBarButtonItem(
        new toolkit::BarButtonItem(QStringLiteral("关闭"), [this] { dismissViewControllerAnimated(true); }));
    rightItem_ = new toolkit::BarButtonItem(QStringLiteral("整理"), [this] { rightItemHandle(); });
    navigationItem()->setRightBarButtonItem(rightItem_);
    table_ = new toolkit::TableView(view());
    table_->setObjectName("editorTable");
    table_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(table_, Qt::white);
    table_->setDataSource(this);
    table_->setDelegate(this);
    // Sizes the table now; the list itself is loaded on first appearance.
    layoutSubviews();
}

void CollectionEmotionEditorViewController::viewDidAppear(bool animated)
{
    ZarvoViewController::viewDidAppear(animated);
    // Only the first appearance loads the list here; after picking, pickingFinished refreshes on
    // its own.
    if (!firstAppearance_) return;
    firstAppearance_ = false;
    refresh();
}

void CollectionEmotionEditorViewController::layoutSubviews()
{
    // Layout can run before viewDidLoad has created the table.
    if (!table_) return;
    const double barHeight = delBar_ ? kDelBarHeight : 0;
    // With the bar present, the table ends 50 points above the bottom so the bar does not cover
    // rows.
    toolkit::setFrame(table_, 0, 0, width(), height() - barHeight);
    if (delBar_) toolkit::setFrame(delBar_, 0, height() - kDelBarHeight, width(), kDelBarHeight);
}

void CollectionEmotionEditorViewController::refresh()
{
    const base::Value list = InputServices::stickers().getCollectionFaceList();
    // A non-array list is treated as empty, which still leaves the add entry.
    dataSource_ = list.is_array() ? list : base::Value::array();
    // The add marker goes last; isEditing depends on that position.
    dataSource_.push_back(IMTextBar::kAddCollectionEmotion);
    table_->reloadData();
}

bool CollectionEmotionEditorViewController::isEditing() const
{
    // The list is in edit mode when its last entry is not the add marker; an empty list also
    // counts as editing.
    return dataSource_.empty() || !isAddEntry(dataSource_.back());
}

bool CollectionEmotionEditorViewController::isSelected(const base::Value& entry) const
{
    // Entries are matched by value, so two equal entries are selected together.
    return std::find(selection_.begin(), selection_.end(), entry) != selection_.end();
}

int CollectionEmotionEditorViewController::numberOfRowsInSection(toolkit::TableView&, int)
{
    // Rounds up: 6 entries need (6 + 3) / 4 = 2 rows.
    return int((dataSource_.size() + 3) / 4);
}

double CollectionEmotionEditorViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&)
{
    return CollectionEmotionEditorCell::getCellHeight();
}

toolkit::TableViewCell* CollectionEmotionEditorViewController::cellForRowAtIndexPath(
    toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    // Cells are reused under one identifier; a new cell gets this controller as its delegate once.
    auto* cell = static_cast<CollectionEmotionEditorCell*>(tableView.dequeueReusableCellWithIdentifier("collctionEditorCell"));
    if (!cell) {
        cell = new CollectionEmotionEditorCell("collctionEditorCell");
        cell->setDelegate(this);
    }
    // Row 1 shows entries 4 to 7, and the last row may show fewer.
    const size_t first = size_t(indexPath.row) * 4;
    base::Value items = base::Value::array();
    std::vector<bool> selected;
    for (size_t i = first; i < dataSource_.size() && i < first + 4; ++i) {
        items.push_back(dataSource_[i]);
        selected.push_back(isSelected(dataSource_[i]));
    }
    cell->setObjectName(QStringLiteral("editorRow%1").arg(indexPath.row));
    // The row index travels as the cell's section, which the tap handler multiplies back by 4.
    cell->setSection(indexPath.row);
    // Tiles can be marked only in edit mode.
    cell->setCanSelect(isEditing());
    cell->setEmotionItems(items, selected);
    return cell;
}

void CollectionEmotionEditorViewController::rightItemHandle()
{
    if (!isEditing()) {
        // Entering edit mode drops the add entry at the end, so the add tile disappears.
        if (!dataSource_.empty()) dataSource_.erase(dataSource_.end() - 1);
        rightItem_->setTitle(QStringLiteral("取消"));
        updateDelBar();
    } else {
        // Leaving edit mode puts the add entry back, removes the bar and clears the selection.
        dataSource_.push_back(IMTextBar::kAddCollectionEmotion);
        rightItem_->setTitle(QStringLiteral("整理"));
        removeDelBar();
        selection_ = base::Value::array();
    }
    // Relayout follows the bar's creation or removal so the table height matches.
    layoutSubviews();
    table_->reloadData();
}

void CollectionEmotionEditorViewController::collectionEmotionEditorCellDidClickedItemAtIndex(
    CollectionEmotionEditorCell*, int index, int section, bool selected)
{
    // Tile 2 in row 1 is entry 2 + 1 * 4 = 6.
    const size_t entry = size_t(index) + size_t(section) * 4;
    // Indices past the end of the list are ignored.
    if (entry >= dataSource_.size()) return;
    if (isEditing()) {
        const base::Value& item = dataSource_[entry];
        auto it = std::find(selection_.begin(), selection_.end(), item);
        // The selection follows the tile's new state; a state the selection already reflects
        // changes nothing.
        if (selected && it == selection_.end()) selection_.push_back(item);
        if (!selected && it != selection_.end()) selection_.erase(it);
        updateDelBar();
        return;
    }
    // Outside edit mode only the last entry, the add tile, reacts, and it opens the picker.
    if (entry == dataSource_.size() - 1) presentPicker();
}

void CollectionEmotionEditorViewController::updateDelBar()
{
    // The bar and its children are built once per edit session; later calls only refresh the
    // texts.
    if (!delBar_) {
        delBar_ = new QWidget(view());
        delBar_->setObjectName("delBar");
        toolkit::setBackgroundColor(delBar_, UIColorUtility::zarvoChatBgColor());
        const double W = width();
        toolkit::setFrame(delBar_, 0, height() - kDelBarHeight, W, kDelBarHeight);
        countLabel_ = new QLabel(delBar_);
        countLabel_->setObjectName("countLabel");
        countLabel_->setFont(toolkit::Fonts::systemFont(15));
        QPalette grey = countLabel_->palette();
        grey.setColor(QPalette::WindowText, Qt::gray);
        countLabel_->setPalette(grey);
        toolkit::setFrame(countLabel_, 10, 0, W / 2 - 10, kDelBarHeight);
        delButton_ = new StateButton(delBar_);
        delButton_->setObjectName("delButton");
        delButton_->setTitleAlignment(StateButton::Align::Right);
        delButton_->setTitleFont(toolkit::Fonts::systemFont(16));
        delButton_->setTitleColor(Qt::red, StateButton::Normal);
        delButton_->setTitleColor(Qt::lightGray, StateButton::Disabled);
        delButton_->setContentInsets(QMargins(0, 0, 10, 0));
        toolkit::setFrame(delButton_, W - 120, 0, 100, kDelBarHeight);
        connect(delButton_, &StateButton::clicked, this, [this] { emotionDelBtnHandle(); });
        delBar_->show();
        // Relayout shrinks the table to make room for the new bar.
        layoutSubviews();
    }
    // In edit mode the add entry is gone, so this count covers stickers only.
    countLabel_->setText(QStringLiteral("共%1个表情").arg(dataSource_.size()));
    const bool any = !selection_.empty();
    // The same title is set for the normal and disabled states, so a disabled button shows it in
    // light grey; with nothing selected the button is disabled.
    delButton_->setTitle(any ? QStringLiteral("删除(%1)").arg(selection_.size()) : QStringLiteral("删除"));
    delButton_->setTitle(any ? QStringLiteral("删除(%1)").arg(selection_.size()) : QStringLiteral("删除"),
                         StateButton::Disabled);
    delButton_->setEnabled(any);
}

void CollectionEmotionEditorViewController::removeDelBar()
{
    // Deleting the bar also deletes its child label and button, so their pointers are cleared too.
    delete delBar_;
    delBar_ = nullptr;
    countLabel_ = nullptr;
    delButton_ = nullptr;
}

void CollectionEmotionEditorViewController::emotionDelBtnHandle()
{
    // An empty selection does nothing.
    if (selection_.empty()) return;
    // The first equal entry for each selected one is removed from the local list before the
    // manager removes them from storage.
    for (const auto& entry : selection_) {
        auto it = std::find(dataSource_.begin(), dataSource_.end(), entry);
        if (it != dataSource_.end()) dataSource_.erase(it);
    }
    InputServices::stickers().delCollectionFaceArr(selection_);
    table_->reloadData();
    // Ends edit mode after the manager has used the selection: the add entry returns, the bar
    // goes, and the selection is cleared.
    rightItemHandle();
}

void CollectionEmotionEditorViewController::presentPicker()
{
    // The controller is the picker's delegate, so its results arrive in the three picker
    // callbacks.
    auto* picker = new ZRImagePickerController;
    picker->setDelegate(this);
    presentViewController(picker, true);
}

void CollectionEmotionEditorViewController::saveSticker(const QImage& image, int quality)
{
    // A null image or a failed encoding saves nothing.
    if (image.isNull()) return;
    const QByteArray jpeg = toolkit::ImageCodec::encodeJpeg(image, quality);
    if (jpeg.isEmpty()) return;
    // Saved as a non-GIF entry with no extra fields; the manager chooses the file name.
    InputServices::stickers().saveCollectionFaceWithImageData(std::string(jpeg.constData(), size_t(jpeg.size())), false,
                                                             base::Value());
}

void CollectionEmotionEditorViewController::pickingFinished(ZRImagePickerController& picker)
{
    // Asks whether to upload local stickers, reloads the list with the new ones, then dismisses
    // the picker without animation.
    InputServices::stickers().checkForUploadLocalCollectionFace();
    refresh();
    picker.dismissViewControllerAnimated(false);
}

void CollectionEmotionEditorViewController::zrImagePickerControllerDidFinishPickingAssetsToOriginal(
    ZRImagePickerController& picker, const std::vector<PhotoAssetPtr>& assets, bool original)
{
    // Album stickers are stored as JPEG (also a picked GIF), upright: full
    // size at quality 1.0, standard size at 0.5.
    for (const PhotoAssetPtr& asset : assets) {
        // Missing assets and videos are skipped.
        if (!asset || asset->isVideo()) continue;
        // Quality is 100 when the original was asked for and 50 otherwise.
        saveSticker(AssetImageLoader::loadFullImage(asset->path()), original ? 100 : 50);
    }
    pickingFinished(picker);
}

void CollectionEmotionEditorViewController::zrImagePickerControllerDidFinishPickingImage(ZRImagePickerController& picker,
                                                                                        const QImage& image)
{
    // A single picked image is saved at quality 90.
    saveSticker(image, 90);
    pickingFinished(picker);
}

void CollectionEmotionEditorViewController::zrImagePickerControllerDidFinishPickingVideo(ZRImagePickerController& picker,
                                                                                        const CompressedVideo&)
{
    // A video makes no sticker.
    picker.dismissViewControllerAnimated(false);
}
