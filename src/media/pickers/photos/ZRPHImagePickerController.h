#pragma once
#include "media/library/PhotoAsset.h"

#include "toolkit/screens/ViewController.h"

#include <QColor>
#include <QImage>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class PhotoLibrary;
class ZRPHImagePickerControllerDelegate;
namespace toolkit {
class NavigationController;
}

// The photos-library picker of the chat input bar: a screen whose only child
// is a navigation stack rooted at the album list. It holds one pick: the
// selected assets in selection order, the full-size choice and the path of a
// compressed video, and the options its screens read.
class ZRPHImagePickerController : public toolkit::ViewController {
    Q_OBJECT
public:
    explicit ZRPHImagePickerController(QWidget* parent = nullptr);
    ~ZRPHImagePickerController() override;

    ZRPHImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ZRPHImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // The options, with the values a new picker has.
    bool displaySelectionInfoToolbar = true;
    bool displayAlbumsNumberOfAssets = true;
    bool autoDisableDoneButton = true;
    bool allowsMultipleSelection = true;
    bool confirmSingleSelection = false;
    QString confirmSingleSelectionPrompt;
    bool showCameraButton = false;
    bool autoSelectCameraImages = false;
    bool useCustomFontForNavigationBar = false;
    int colsInPortrait = 3;
    int colsInLandscape = 5;
    double minimumInteritemSpacing = 2.0;
    std::vector<int> customSmartCollections{2, 3, 4, 5, 6, 100, 101, 200, 201, 202, 203, 204, 205,
                                            206, 207, 208, 209, 210, 211};
    std::vector<int> mediaTypes{2, 1};
    QString pickerFontName = "HelveticaNeue";
    QString pickerBoldFontName = "HelveticaNeue-Bold";
    double pickerFontNormalSize = 14.0;
    double pickerFontHeaderSize = 14.0;
    QColor pickerTextColor = QColor(0x33, 0x33, 0x33);
    QColor pickerBackgroundColor = QColor(0x29, 0xB8, 0xE7);
    QColor toolbarBarTintColor = Qt::white;
    QColor toolbarTextColor = QColor(0x33, 0x33, 0x33);
    QColor toolbarTintColor = QColor(0x33, 0x33, 0x33);
    QColor navigationBarBackgroundColor = QColor(0x29, 0xB8, 0xE7);
    QColor navigationBarTextColor = Qt::white;
    QColor navigationBarTintColor = Qt::white;
    int pickerStatusBarStyle = 0;
    QString customDoneButtonTitle;
    QString customCancelButtonTitle;
    QString customNavigationBarPrompt;

    std::vector<PhotoAssetPtr>& selectedAssets() { return selectedAssets_; }
    bool isOriginal() const { return isOriginal_; }
    void setIsOriginal(bool original) { isOriginal_ = original; }
    const std::string& videoPath() const { return videoPath_; }
    void setVideoPath(const std::string& path) { videoPath_ = path; }

    void selectAsset(const PhotoAssetPtr& asset);
    void deselectAsset(const PhotoAssetPtr& asset);
    bool isSelected(const PhotoAssetPtr& asset) const;
    void finishPickingAssets();
    void finishEditWithImage(const QImage& image);
    // Tells the delegate of the cancel, then is dismissed.
    void dismiss();
    // "1 Photo Selected", "%@ Photos Selected" ... or empty.
    QString toolbarTitle() const;

    toolkit::NavigationController* navigation() const { return navigation_; }
    std::shared_ptr<PhotoLibrary> library() const { return library_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;
    QList<toolkit::ViewController*> appearanceChildren() const override;

private:
    ZRPHImagePickerControllerDelegate* delegate_ = nullptr;
    std::vector<PhotoAssetPtr> selectedAssets_;
    bool isOriginal_ = false;
    std::string videoPath_;
    std::shared_ptr<PhotoLibrary> library_;
    toolkit::NavigationController* navigation_ = nullptr;
};
