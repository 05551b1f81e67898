/*
 * Hosts the photos picker: a screen that fills itself with a navigation stack rooted at the album
 * list and keeps the pick that the child screens share. The selection is a plain list that keeps
 * selection order; membership and removal compare assets by localIdentifier, so two pointers to
 * the same library item count as one. Every result goes to the delegate: picked assets, an edited
 * image, or cancel. With single selection, selecting either finishes at once or first asks through
 * an alert, whose helper object finishes the pick.
 */
#include "media/pickers/photos/ZRPHImagePickerController.h"

#include "media/library/PhotoLibrary.h"
#include "media/pickers/photos/ZRPHAlbumsViewController.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"

#include "general/categories/UIImageUtility.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationController.h"

#include <algorithm>

namespace {

// Alert delegate for the single-selection confirm. It is parented to the picker, so it goes when
// the picker does. The QPointer lets a click after the picker is gone do nothing. Only button
// index 1 finishes the pick, and any click ends the helper with deleteLater, so each alert has its
// own helper.
class SingleSelectionConfirm : public QObject, public toolkit::AlertViewDelegate {
public:
    SingleSelectionConfirm(ZRPHImagePickerController* picker) : QObject(picker), picker_(picker) {}
    void alertViewClickedButtonAtIndex(toolkit::AlertView&, int index) override {
        if (index == 1 && picker_) picker_->finishPickingAssets();
        deleteLater();
    }

private:
    QPointer<ZRPHImagePickerController> picker_;
};

}  // namespace

// The navigation stack is built here, not in viewDidLoad, so navigation() is usable as soon as the
// picker exists.
ZRPHImagePickerController::ZRPHImagePickerController(QWidget* parent)
    : toolkit::ViewController(parent), library_(PhotoLibrary::sharedPhotoLibrary()) {
    setObjectName("ZRPHImagePickerController");
    auto* albums = new ZRPHAlbumsViewController(this);
    navigation_ = new toolkit::NavigationController(albums, this);
    navigation_->setParentViewController(this);
    // Made with the default colours: a later change of the option colours
    // the bar, not its picture.
    navigation_->navigationBar()->setBackgroundImage(UIImageUtility::imageFromColor(navigationBarBackgroundColor));
}

ZRPHImagePickerController::~ZRPHImagePickerController() {
    // The screens on the stack read the picker while they go.
    delete navigation_;
}

void ZRPHImagePickerController::viewDidLoad() {
    // The stack is built before the picker's view exists, so it is moved into the view only now
    // and then sized to fill it.
    navigation_->setParent(view());
    navigation_->show();
    layoutSubviews();
}

// The colours are read each time the picker shows, so a caller may change
// them after making it.
void ZRPHImagePickerController::viewWillAppear(bool) {
    toolkit::setBackgroundColor(this, pickerBackgroundColor);
    toolkit::NavigationBar* bar = navigation_->navigationBar();
    bar->setBarTintColor(navigationBarBackgroundColor);
    bar->setTintColor(navigationBarTintColor);
    bar->setTitleColor(navigationBarTextColor);
}

void ZRPHImagePickerController::layoutSubviews() {
    if (navigation_) navigation_->setGeometry(0, 0, width(), height());
}

// The navigation stack is the only child this screen lists.
QList<toolkit::ViewController*> ZRPHImagePickerController::appearanceChildren() const {
    return {navigation_};
}

// A null asset is ignored. Nothing checks for duplicates before the push. With multiple selection,
// selecting only records the asset. With single selection, it reports the list straight away, or
// shows the confirm alert when confirmSingleSelection is set. An empty
// confirmSingleSelectionPrompt falls back to the built-in text.
void ZRPHImagePickerController::selectAsset(const PhotoAssetPtr& asset) {
    if (!asset) return;
    selectedAssets_.push_back(asset);
    if (allowsMultipleSelection) return;
    if (!confirmSingleSelection) {
        finishPickingAssets();
        return;
    }
    const QString message = confirmSingleSelectionPrompt.isEmpty() ? QString::fromUtf8("确定选择这一项吗？")
                                                                  : confirmSingleSelectionPrompt;
    (new toolkit::AlertView(QString::fromUtf8("确认"), message, new SingleSelectionConfirm(this),
                            QString::fromUtf8("否"), {QString::fromUtf8("是")}))
        ->show();
}

// Removes only the first entry whose localIdentifier matches. An asset that is not selected leaves
// the list unchanged.
void ZRPHImagePickerController::deselectAsset(const PhotoAssetPtr& asset) {
    if (!asset) return;
    auto it = std::find_if(selectedAssets_.begin(), selectedAssets_.end(),
                           [&](const PhotoAssetPtr& a) { return a->localIdentifier == asset->localIdentifier; });
    if (it != selectedAssets_.end()) selectedAssets_.erase(it);
}

bool ZRPHImagePickerController::isSelected(const PhotoAssetPtr& asset) const {
    return asset && std::any_of(selectedAssets_.begin(), selectedAssets_.end(), [&](const PhotoAssetPtr& a) {
               return a->localIdentifier == asset->localIdentifier;
           });
}

// Reports the whole selection in selection order. The picker stays on screen; the host decides
// what happens next.
void ZRPHImagePickerController::finishPickingAssets() {
    if (delegate_) delegate_->assetsPickerControllerDidFinishPickingAssets(*this, selectedAssets_);
}

void ZRPHImagePickerController::finishEditWithImage(const QImage& image) {
    if (delegate_) delegate_->assetsPickerControllerDidFinishEditWithImage(*this, image);
}

// The delegate hears of the cancel before the dismiss animation starts.
void ZRPHImagePickerController::dismiss() {
    if (delegate_) delegate_->assetsPickerControllerDidCancel(*this);
    dismissViewControllerAnimated(true);
}

// Counts only Image and Video types, so assets of any other type add to neither count. Examples: 2
// photos and 1 video give "3 Items Selected"; 3 photos give "3 Photos Selected"; 1 video gives "1
// Video Selected". An empty selection, or one with neither type, gives an empty string.
QString ZRPHImagePickerController::toolbarTitle() const {
    if (selectedAssets_.empty()) return {};
    int photos = 0, videos = 0;
    for (const auto& asset : selectedAssets_) {
        photos += asset->mediaType == PhotoMediaType::Image ? 1 : 0;
        videos += asset->mediaType == PhotoMediaType::Video ? 1 : 0;
    }
    if (photos >= 1 && videos >= 1) return QString("%1 Items Selected").arg(photos + videos);
    if (photos >= 2) return QString("%1 Photos Selected").arg(photos);
    if (photos == 1) return "1 Photo Selected";
    if (videos >= 2) return QString("%1 Videos Selected").arg(videos);
    if (videos == 1) return "1 Video Selected";
    return {};
}
