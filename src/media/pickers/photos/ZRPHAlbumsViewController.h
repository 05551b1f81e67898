/*
 * Declares the albums controller, which is the table's data source and delegate and an observer of
 * the photo library. It keeps the fetched albums as two parallel nested vectors indexed by section
 * and then row, exposed read-only. It holds the picker weakly through a QPointer and its library
 * through a shared_ptr.
 */
#pragma once
#include "media/library/PhotoAssetCollection.h"
#include "media/library/PhotoChange.h"
#include "media/library/PhotoFetchResult.h"

#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/screens/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

class CachingImageManager;
class PhotoLibrary;
class ZRPHImagePickerController;
namespace toolkit {
class BarButtonItem;
class TableView;
}

// The photos picker's first screen: the library as three sections of albums
// (all items; the smart albums holding any; the user's folders holding
// any), each row with its name, its count and its three newest thumbnails.
// A row opens the album's grid; library changes reload the list.
class ZRPHAlbumsViewController : public toolkit::ViewController,
                                 public toolkit::TableViewDataSource,
                                 public toolkit::TableViewDelegate,
                                 public PhotoLibraryChangeObserver {
    Q_OBJECT
public:
    // Serves both as the table's row height and as the per-row answer; the thumbnail stack, 70
    // points tall at a 12-point offset, fits inside it.
    static constexpr double kRowHeight = 90;

    explicit ZRPHAlbumsViewController(ZRPHImagePickerController* picker);
    ~ZRPHAlbumsViewController() override;

    ZRPHImagePickerController* picker() const { return picker_; }
    // Rebuilds both vectors from scratch, with three sections each.
    void updateFetchResults();
    // Opens the all-items album, section 0 row 0, as if it had been tapped.
    void selectAllAlbumsCell();
    static QString tableCellSubtitle(const PhotoFetchResult& result);
    // The outer index is the section (0 all items, 1 smart albums, 2 user folders) and the inner
    // index the row; titles_ has the same shape.
    const std::vector<std::vector<PhotoFetchResult>>& collectionsFetchResultsAssets() const { return assets_; }
    const std::vector<std::vector<QString>>& collectionsFetchResultsTitles() const { return titles_; }
    toolkit::TableView* tableView() const { return table_; }
    void updateDoneButton();

    int numberOfSectionsInTableView(toolkit::TableView& tableView) override;
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    double heightForHeaderInSection(toolkit::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void photoLibraryDidChange(const PhotoChange& change) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    // Becomes null if the picker is destroyed; several methods check it before use.
    QPointer<ZRPHImagePickerController> picker_;
    // Kept apart from picker_ so the destructor can unregister even after the picker is gone.
    std::shared_ptr<PhotoLibrary> library_;
    CachingImageManager* imageManager_ = nullptr;
    toolkit::TableView* table_ = nullptr;
    // Created only when the picker allows multiple selection; null otherwise.
    toolkit::BarButtonItem* doneItem_ = nullptr;
    std::vector<std::vector<PhotoFetchResult>> assets_;
    std::vector<std::vector<QString>> titles_;
};
