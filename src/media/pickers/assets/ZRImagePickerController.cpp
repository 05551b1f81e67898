/*
 * Holds the state of one picking session for the older picker: the ordered selection, the limits,
 * the full-or-standard choice and the two byte totals that the screens add to and subtract from.
 * The constructor roots the navigation stack at a new album list and colours the bar. standardSize
 * measures an asset's standard size once, caches it in a map keyed by local identifier and counts
 * each real measurement, so adding and later removing the same asset move the total by the same
 * number. The two title methods turn the totals and the selection count into button labels.
 */
#include "media/pickers/assets/ZRImagePickerController.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageUtility.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/AssetImageLoader.h"
#include "media/library/PhotoLibrary.h"
#include "media/pickers/assets/ZRImageAlbumViewController.h"

#include "toolkit/screens/NavigationBar.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

ZRImagePickerController::ZRImagePickerController(QWidget* parent)
    : toolkit::NavigationController(nullptr, parent), library_(PhotoLibrary::sharedPhotoLibrary()) {
    setObjectName("ZRImagePickerController");
    setViewControllers({new ZRImageAlbumViewController}, false);
    // A dark bar: white titles and buttons on the accent blue.
    navigationBar()->setBackgroundImage(UIImageUtility::imageFromColor(UIColorUtility::spectralColorBlueColor()));
    navigationBar()->setTintColor(Qt::white);
    navigationBar()->setTitleColor(Qt::white);
}

ZRImagePickerController::~ZRImagePickerController() = default;

// An unset filter is replaced on first access by one that accepts every asset, so callers can call
// the returned function without checking it.
ZRImagePickerController::SelectionFilter& ZRImagePickerController::selectionFilter() {
    if (!selectionFilter_) selectionFilter_ = [](const PhotoAssetPtr&) { return true; };
    return selectionFilter_;
}

// Matches by local identifier, not by pointer, so a different PhotoAssetPtr for the same library
// item counts as selected; a null asset is never selected.
bool ZRImagePickerController::isSelected(const PhotoAssetPtr& asset) const {
    return asset && std::any_of(selection_.begin(), selection_.end(),
                                [&](const PhotoAssetPtr& a) { return a->localIdentifier == asset->localIdentifier; });
}

// Erases every entry with that identifier; the asset is dereferenced, so it must not be null.
void ZRImagePickerController::removeFromSelection(const PhotoAssetPtr& asset) {
    selection_.erase(std::remove_if(selection_.begin(), selection_.end(),
                                    [&](const PhotoAssetPtr& a) { return a->localIdentifier == asset->localIdentifier; }),
                     selection_.end());
}

// A cached identifier returns at once without loading the image; measurements_ counts only the
// misses.
int64_t ZRImagePickerController::standardSize(const PhotoAssetPtr& asset) {
    auto it = compressDataLengthDic_.find(asset->localIdentifier);
    if (it != compressDataLengthDic_.end()) return it->second;
    ++measurements_;
    const QImage full = AssetImageLoader::loadFullImage(asset->path());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    full.save(&buffer, "JPEG", 50);
    // Example: a 3,000,000-byte file whose quality-50 JPEG is 800,000 bytes yields 800,000, while
    // a 200,000-byte file that re-encodes to 350,000 yields 200,000, so the standard size never
    // exceeds the file's own.
    const int64_t size = std::min<int64_t>(asset->fileSize, jpeg.size());
    compressDataLengthDic_[asset->localIdentifier] = size;
    return size;
}

// Formats whichever total matches isOriginalImage; the leading spaces and the \r are part of the
// label.
QString ZRImagePickerController::qualityTitle() const {
    const std::string size = StringTransformTools::CapacityTransformStrWithSize(isOriginalImage ? originalDataLength
                                                                                                : compressDataLength);
    return QString::fromUtf8(isOriginalImage ? "   原图\r(%1)" : "   标清\r(%1)").arg(QString::fromStdString(size));
}

QString ZRImagePickerController::confirmTitle() const {
    if (selection_.empty()) return QString::fromUtf8("确定");
    // Example: two selected with a maximum of 9 gives "确定(2/9)"; an empty selection gives the bare
    // label above.
    return QString::fromUtf8("确定(%1/%2)").arg(static_cast<long>(selection_.size())).arg(maximumNumberOfSelection);
}

void ZRImagePickerController::updateSelectedPhoto() {
    // True when at least one selected asset is an image, so a selection of only videos leaves it
    // false; it is not kept up to date by itself and must be called after the selection changes.
    selectedPhoto = std::any_of(selection_.begin(), selection_.end(),
                                [](const PhotoAssetPtr& a) { return a->mediaType == PhotoMediaType::Image; });
}
