/*
 * Runs the albums list. It fetches the library into three sections, serves them to a TableView as
 * data source and delegate, and pushes a grid controller for the chosen album. viewDidLoad builds
 * the table and bar items, fills assets_ and titles_ through updateFetchResults, and only then
 * registers for library changes; each change refetches and reloads. assets_ and titles_ are
 * parallel, indexed by the same section and row. Thumbnails load asynchronously through a
 * CachingImageManager, and each cell's tag rejects answers meant for an earlier configuration.
 */
#include "media/pickers/photos/ZRPHAlbumsViewController.h"

#include "media/library/CachingImageManager.h"
#include "media/library/PhotoLibrary.h"
#include "media/pickers/photos/ZRPHAlbumsViewCell.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

// picker_ is a QPointer that clears itself, while library_ shares ownership of the picker's
// library, so the destructor can still unregister after the picker is gone.
ZRPHAlbumsViewController::ZRPHAlbumsViewController(ZRPHImagePickerController* picker) : picker_(picker), library_(picker ? picker->library() : nullptr) {
    setObjectName("ZRPHAlbumsViewController");
}

ZRPHAlbumsViewController::~ZRPHAlbumsViewController() {
    // Unregistering here stops change notifications from reaching this object once it is
    // destroyed.
    if (library_) library_->unregisterChangeObserver(this);
}

void ZRPHAlbumsViewController::viewDidLoad() {
    toolkit::setBackgroundColor(this, Qt::white);
    // Parented to this controller, so Qt deletes it along with it.
    imageManager_ = new CachingImageManager(this);
    table_ = new toolkit::TableView(view());
    table_->setObjectName("albumsTable");
    table_->setSeparatorsVisible(false);
    table_->setRowHeight(kRowHeight);
    table_->setDataSource(this);
    table_->setDelegate(this);
    // Every row uses one identifier; the factory makes a new album cell when no reusable one is
    // free.
    table_->registerCell("Cell", [] { return new ZRPHAlbumsViewCell("Cell"); });

    ZRPHImagePickerController* picker = picker_;
    navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem(QString::fromUtf8("取消"), [picker] {
        if (picker) picker->dismiss();
    }));
    // From here on picker_ is used without a check, so viewDidLoad needs a live picker.
    if (picker_->allowsMultipleSelection) {
        doneItem_ = new toolkit::BarButtonItem(QString(), [picker] {
            if (picker) picker->finishPickingAssets();
        });
        doneItem_->setObjectName("albumsDoneItem");
        navigationItem()->setRightBarButtonItem(doneItem_);
        // Called at once so the done item's enabled state matches the current selection before the
        // screen shows.
        updateDoneButton();
    }
    setTitle(picker_->title().isEmpty() ? QString::fromUtf8("照片") : picker_->title());
    // The fetch runs before registration and before the table's first load, so the data source
    // already has rows.
    updateFetchResults();
    library_->registerChangeObserver(this);
    layoutSubviews();
}

void ZRPHAlbumsViewController::viewWillAppear(bool) {
    // Selections made on a pushed grid change the done item's state, so both are refreshed when
    // the screen returns.
    updateDoneButton();
    if (table_) table_->reloadData();
}

void ZRPHAlbumsViewController::layoutSubviews() {
    if (table_) table_->setGeometry(0, 0, width(), height());
}

void ZRPHAlbumsViewController::updateDoneButton() {
    if (!doneItem_ || !picker_) return;
    // The item is enabled unless autoDisableDoneButton is set and nothing is selected.
    doneItem_->setEnabled(!picker_->autoDisableDoneButton || !picker_->selectedAssets().empty());
}

void ZRPHAlbumsViewController::updateFetchResults() {
    // Three empty sections are made first, so even with no picker the table's indexing finds the
    // outer vectors.
    assets_.assign(3, {});
    titles_.assign(3, {});
    if (!picker_) return;
    PhotoLibrary& library = *library_;
    const std::vector<int>& types = picker_->mediaTypes;
    // Section 0 always holds exactly one row: all items of the wanted media types.
    assets_[0].push_back(library.fetchAssetsWithMediaTypes(types));
    titles_[0].push_back(QString::fromUtf8("所有照片"));
    for (const PhotoAssetCollection& collection : library.fetchSmartAlbums()) {
        const auto& wanted = picker_->customSmartCollections;
        // Only smart albums whose subtype appears in customSmartCollections are kept, in the
        // library's order rather than the list's.
        if (std::find(wanted.begin(), wanted.end(), collection.subtype) == wanted.end()) continue;
        PhotoFetchResult result = library.fetchAssetsInAssetCollection(collection, types);
        // Empty albums are dropped from sections 1 and 2, so a zero count can reach
        // cellForRowAtIndexPath only through section 0.
        if (result.count() == 0) continue;
        assets_[1].push_back(result);
        titles_[1].push_back(QString::fromStdString(collection.localizedTitle));
    }
    for (const PhotoAssetCollection& collection : library.fetchTopLevelUserCollections()) {
        PhotoFetchResult result = library.fetchAssetsInAssetCollection(collection, types);
        if (result.count() == 0) continue;
        assets_[2].push_back(result);
        titles_[2].push_back(QString::fromStdString(collection.localizedTitle));
    }
}

QString ZRPHAlbumsViewController::tableCellSubtitle(const PhotoFetchResult& result) {
    // The count as plain decimal text: 1234 becomes "1234".
    return QString::number(static_cast<long>(result.count()));
}

void ZRPHAlbumsViewController::selectAllAlbumsCell() {
    // Calls the delegate method directly, which pushes the all-items grid without changing the
    // table's own selection.
    if (table_) didSelectRowAtIndexPath(*table_, toolkit::IndexPath{0, 0});
}

// Fixed at 3; numberOfRowsInSection answers 0 for any section not filled yet.
int ZRPHAlbumsViewController::numberOfSectionsInTableView(toolkit::TableView&) { return 3; }

int ZRPHAlbumsViewController::numberOfRowsInSection(toolkit::TableView&, int section) {
    return section < int(assets_.size()) ? static_cast<int>(assets_[size_t(section)].size()) : 0;
}

double ZRPHAlbumsViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return kRowHeight;
}

// Zero-height headers make the sections run together with no visible break.
double ZRPHAlbumsViewController::heightForHeaderInSection(toolkit::TableView&, int) { return 0; }

toolkit::TableViewCell* ZRPHAlbumsViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                       const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<ZRPHAlbumsViewCell*>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    // Bumped on every configuration. The thumbnail callbacks below compare against this value, so
    // a reused cell ignores images for its previous album.
    const int tag = ++cell->tag;
    const PhotoFetchResult& result = assets_[size_t(indexPath.section)][size_t(indexPath.row)];
    const QFont titleFont = toolkit::Fonts::fontWithName(picker_->pickerFontName, picker_->pickerFontHeaderSize);
    cell->titleLabel()->setFont(titleFont);
    cell->titleLabel()->setText(titles_[size_t(indexPath.section)][size_t(indexPath.row)]);
    const QString color = picker_->pickerTextColor.name();
    cell->titleLabel()->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
    // The count label is hidden entirely when the picker does not want counts, and its text is
    // then left as it was.
    cell->countLabel()->setVisible(picker_->displayAlbumsNumberOfAssets);
    if (picker_->displayAlbumsNumberOfAssets) {
        cell->countLabel()->setFont(toolkit::Fonts::fontWithName(picker_->pickerFontName, picker_->pickerFontNormalSize));
        cell->countLabel()->setText(tableCellSubtitle(result));
        cell->countLabel()->setStyleSheet(QString("color: %1; background: transparent;").arg(color));
    }
    toolkit::ImageView* views[3] = {cell->imageView1(), cell->imageView2(), cell->imageView3()};
    // An empty result shows the empty-folder image in all three slots, with no video layout.
    if (result.count() == 0) {
        cell->setVideoLayout(false);
        const QImage empty = UIImageBrom::imageWithName("ZRPHEmptyFolder");
        for (auto* v : views) v->setImage(empty);
        return cell;
    }
    // The newest item is the last object, so the video layout follows that item.
    cell->setVideoLayout(result.lastObject()->isVideo());
    const double scale = toolkit::Screen::scale();
    const double sides[3] = {70, 66, 62};
    // The guard becomes null if the cell is destroyed before an image arrives.
    QPointer<ZRPHAlbumsViewCell> guard(cell);
    for (int i = 0; i < 3; ++i) {
        // Clearing first keeps a reused cell from showing an old picture while loading, and slots
        // beyond the count stay blank: an album of 2 items fills slots 0 and 1 and leaves slot 2
        // empty.
        views[i]->setImage(QImage());
        if (size_t(i) >= result.count()) continue;
        // Slot i shows the i-th newest item, index count-1-i; for a count of 5 the slots get
        // objects 4, 3 and 2.
        const PhotoAssetPtr asset = result.objectAtIndex(result.count() - 1 - size_t(i));
        // Requested in device pixels: 70 points at scale 2 asks for 140x140.
        const QSize target(int(sides[i] * scale), int(sides[i] * scale));
        toolkit::ImageView* view = views[i];
        imageManager_->requestImageForAsset(asset, target, ImageContentMode::AspectFill,
                                            [guard, tag, view](const QImage& image) {
                                                // view is a child of the guarded cell, so it exists
                                                // whenever the guard is non-null.
                                                if (guard && guard->tag == tag) view->setImage(image);
                                            });
    }
    return cell;
}

void ZRPHAlbumsViewController::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // A missing picker or an out-of-range path is ignored; this also covers selectAllAlbumsCell
    // before anything has been fetched.
    if (!picker_ || indexPath.section >= int(assets_.size()) ||
        indexPath.row >= int(assets_[size_t(indexPath.section)].size()))
        return;
    auto* grid = new ZRPHGridViewController(picker_);
    grid->setTitle(titles_[size_t(indexPath.section)][size_t(indexPath.row)]);
    // From here the grid follows library changes to this result itself.
    grid->setAssetsFetchResults(assets_[size_t(indexPath.section)][size_t(indexPath.row)]);
    if (navigationController()) navigationController()->pushViewController(grid, true);
}

void ZRPHAlbumsViewController::photoLibraryDidChange(const PhotoChange&) {
    // Any change refetches all three sections and reloads, because album membership and counts can
    // both shift.
    updateFetchResults();
    if (table_) table_->reloadData();
}
