#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "base/Value.h"
#include "input/stickereditor/CollectionEmotionEditorCellDelegate.h"
#include "media/pickers/assets/ZRImagePickerControllerDelegate.h"
#include "toolkit/lists/TableViewDataSource.h"

class QLabel;
class StateButton;
namespace toolkit {
class BarButtonItem;
class TableView;
}

// "收藏的表情": the favourite stickers as a grid of four tiles a row and an
// add tile that picks pictures from the album (the media layer's photo
// picker); "整理" switches to edit mode, in which tiles are marked and a
// bottom bar deletes the marked ones.
class CollectionEmotionEditorViewController : public ZarvoViewController,
                                              public toolkit::TableViewDataSource,
                                              public toolkit::TableViewDelegate,
                                              public CollectionEmotionEditorCellDelegate,
                                              public ZRImagePickerControllerDelegate {
    Q_OBJECT
public:
    explicit CollectionEmotionEditorViewController(QWidget* parent = nullptr);

    // The list and the add entry, reloaded.
    void refresh();
    bool isEditing() const;
    void rightItemHandle();
    void emotionDelBtnHandle();

    const base::Value& dataSource() const { return dataSource_; }
    const base::Value& selection() const { return selection_; }
    toolkit::TableView* tableView() const { return table_; }
    QWidget* delBar() const { return delBar_; }
    StateButton* delButton() const { return delButton_; }
    QLabel* countLabel() const { return countLabel_; }
    toolkit::BarButtonItem* rightItem() const { return rightItem_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void collectionEmotionEditorCellDidClickedItemAtIndex(CollectionEmotionEditorCell* cell, int index, int section,
                                                          bool selected) override;
    // The album's results: pictures become stickers stored as JPEG.
    void zrImagePickerControllerDidFinishPickingAssetsToOriginal(ZRImagePickerController& picker,
                                                                 const std::vector<PhotoAssetPtr>& assets,
                                                                 bool original) override;
    void zrImagePickerControllerDidFinishPickingImage(ZRImagePickerController& picker, const QImage& image) override;
    void zrImagePickerControllerDidFinishPickingVideo(ZRImagePickerController& picker,
                                                      const CompressedVideo& video) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void updateDelBar();
    void removeDelBar();
    void presentPicker();
    // Adds one picture as a sticker.
    static void saveSticker(const QImage& image, int quality);
    // After the picture results: the upload question, the list again, the
    // picker gone.
    void pickingFinished(ZRImagePickerController& picker);
    bool isSelected(const base::Value& entry) const;

    base::Value dataSource_ = base::Value::array();
    base::Value selection_ = base::Value::array();
    toolkit::TableView* table_ = nullptr;
    QWidget* delBar_ = nullptr;
    QLabel* countLabel_ = nullptr;
    StateButton* delButton_ = nullptr;
    toolkit::BarButtonItem* rightItem_ = nullptr;
    bool firstAppearance_ = true;
};
