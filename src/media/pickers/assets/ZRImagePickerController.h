#pragma once
#include "media/library/PhotoAsset.h"

#include "toolkit/screens/NavigationController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PhotoLibrary;
class ZRImagePickerControllerDelegate;

// The older multi-select photo picker: a navigation stack rooted at its
// album list. It holds one picking: the selection in order, the limits, the
// standard-or-full choice and the running byte totals of both sizes (each
// asset's standard size measured once and kept by its address).
class ZRImagePickerController : public toolkit::NavigationController {
    Q_OBJECT
public:
    using SelectionFilter = std::function<bool(const PhotoAssetPtr&)>;

    explicit ZRImagePickerController(QWidget* parent = nullptr);
    ~ZRImagePickerController() override;

    ZRImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ZRImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    long maximumNumberOfSelection = 9;
    long minimumNumberOfSelection = 0;
    bool showEmptyGroups = false;
    bool isOriginalImage = false;
    int64_t originalDataLength = 0;
    int64_t compressDataLength = 0;
    bool selectedPhoto = false;

    SelectionFilter& selectionFilter();
    void setSelectionFilter(SelectionFilter filter) { selectionFilter_ = std::move(filter); }
    std::vector<PhotoAssetPtr>& indexPathsForSelectedItems() { return selection_; }
    bool isSelected(const PhotoAssetPtr& asset) const;
    void removeFromSelection(const PhotoAssetPtr& asset);
    // The standard size of an asset: the smaller of its file's size and its
    // JPEG at quality 0.5, measured once per address.
    int64_t standardSize(const PhotoAssetPtr& asset);
    std::map<std::string, int64_t>& compressDataLengthDic() { return compressDataLengthDic_; }
    int compressMeasurements() const { return measurements_; }
    // The two size totals as shown: "   标清\r(…)" or "   原图\r(…)".
    QString qualityTitle() const;
    // "确定(n/max)" or "确定".
    QString confirmTitle() const;
    void updateSelectedPhoto();
    std::shared_ptr<PhotoLibrary> library() const { return library_; }

private:
    ZRImagePickerControllerDelegate* delegate_ = nullptr;
    SelectionFilter selectionFilter_;
    std::vector<PhotoAssetPtr> selection_;
    std::map<std::string, int64_t> compressDataLengthDic_;
    int measurements_ = 0;
    std::shared_ptr<PhotoLibrary> library_;
};
