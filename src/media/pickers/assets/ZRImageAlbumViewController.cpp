/*
 * Lists the picker's groups and opens a grid for the chosen one. `viewDidLoad` builds the table
 * and calls `setupGroup`, which reads the picker's library. If the library root exists but cannot
 * be listed, it shows the padlock screen instead. Otherwise it gathers a "Camera Roll" group from
 * the assets with no album folder, then one group per top-level user collection. The data source
 * methods read `groups_`, and tapping a row pushes a `ZRImageAssetViewController` loaded with that
 * group's name and assets.
 */
#include "media/pickers/assets/ZRImageAlbumViewController.h"

#include "media/library/PhotoLibrary.h"
#include "media/pickers/assets/ZRImageAlbumCell.h"
#include "media/pickers/assets/ZRImageAssetViewController.h"
#include "media/pickers/assets/ZRImagePickerController.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

ZRImageAlbumViewController::ZRImageAlbumViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZRImageAlbumViewController");
}

// Null when this screen is not inside a `ZRImagePickerController`. Callers that need picker state
// return early on null.
ZRImagePickerController* ZRImageAlbumViewController::picker() const {
    return qobject_cast<ZRImagePickerController*>(navigationController());
}

void ZRImageAlbumViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("照片"));
    auto* cancel = new toolkit::BarButtonItem(QString::fromUtf8("取消"), [this] { dismiss(); });
    navigationItem()->setRightBarButtonItem(cancel);
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName("groupTable");
    tableView_->setSeparatorsVisible(false);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // Cells come only from this factory, which is what lets `cellForRowAtIndexPath` cast dequeued
    // cells to `ZRImageAlbumCell`.
    tableView_->registerCell("Cell", [] { return new ZRImageAlbumCell("Cell"); });
    layoutSubviews();
    setupGroup();
}

void ZRImageAlbumViewController::layoutSubviews() {
    if (tableView_) tableView_->setGeometry(0, 0, width(), height());
    if (notAllowed_) notAllowed_->setGeometry(0, 0, width(), height());
}

void ZRImageAlbumViewController::setupGroup() {
    // Cleared first, so a repeated call rebuilds the list instead of appending to it. The final
    // reload needs the `tableView_` made in `viewDidLoad`.
    groups_.clear();
    ZRImagePickerController* p = picker();
    if (!p) return;
    const QFileInfo root(QString::fromStdString(p->library()->root()));
    // A missing root is not treated as forbidden and still goes on to list groups. Only a root
    // that exists but lacks read or execute permission shows the padlock.
    if (root.exists() && (!root.isReadable() || !root.isExecutable())) {
        showNotAllowed();
        return;
    }
    PhotoLibrary& library = *p->library();
    // The saved pictures first: those at the library's top.
    std::vector<PhotoAssetPtr> top;
    // Media types 1 and 2 are requested here and for every collection below. The roll keeps just
    // the assets whose `albumFolder` is empty.
    const PhotoFetchResult everything = library.fetchAssetsWithMediaTypes({1, 2});
    for (const auto& asset : everything.objects())
        if (asset->albumFolder.empty()) top.push_back(asset);
    // A default query wraps the filtered list, so the roll can be passed around like any other
    // fetch result.
    const PhotoFetchResult rollAssets(PhotoFetchQuery{}, top);
    // Empty groups are kept only when the picker's `showEmptyGroups` is set. The stored name is
    // the raw "Camera Roll", which the cell and the grid title show through `displayName`.
    if (rollAssets.count() > 0 || p->showEmptyGroups) groups_.push_back({"Camera Roll", rollAssets});
    for (const PhotoAssetCollection& collection : library.fetchTopLevelUserCollections()) {
        PhotoFetchResult assets = library.fetchAssetsInAssetCollection(collection, {1, 2});
        if (assets.count() > 0 || p->showEmptyGroups)
            groups_.push_back({QString::fromStdString(collection.localizedTitle), assets});
    }
    tableView_->reloadData();
}

void ZRImageAlbumViewController::showNotAllowed() {
    setTitle(QString());
    notAllowed_ = new QWidget(view());
    notAllowed_->setObjectName("notAllowedView");
    toolkit::setBackgroundColor(notAllowed_, Qt::white);
    // `width()` can still be 0 before the first layout, so a width of 375 is used to centre the
    // content. The lock is 60 by 76 at y 150.
    const double W = width() > 0 ? width() : 375;
    auto* lock = new toolkit::ImageView(UIImageBrom::imageWithName("ZRImagePickerLock"), notAllowed_);
    toolkit::setFrame(lock, (W - 60) / 2, 150, 60, 76);
    const QColor grey(129, 136, 148);
    auto* title = new QLabel(QString::fromUtf8("此应用无法使用您的照片或视频。"), notAllowed_);
    title->setFont(toolkit::Fonts::boldSystemFont(17));
    auto* message = new QLabel(QString::fromUtf8("你可以在「隐私设置」中启用存取。"), notAllowed_);
    message->setFont(toolkit::Fonts::systemFont(14));
    // The labels start 8 points below the lock, at y 234, and step down 32 points, so the message
    // sits at y 266. Each is 304 points wide and centred.
    double y = 150 + 76 + 8;
    for (QLabel* label : {title, message}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QString("color: %1; background: transparent;").arg(grey.name()));
        toolkit::setFrame(label, (W - 304) / 2, y, 304, 24);
        y += 32;
    }
    // Sized to the whole view now; `layoutSubviews` keeps it that size on later resizes.
    notAllowed_->setGeometry(0, 0, width(), height());
    notAllowed_->show();
}

void ZRImageAlbumViewController::dismiss() {
    if (navigationController()) navigationController()->dismissViewControllerAnimated(true);
}

int ZRImageAlbumViewController::numberOfRowsInSection(toolkit::TableView&, int) { return int(groups_.size()); }

double ZRImageAlbumViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return ZRImageAlbumCell::getCellHeight();
}

toolkit::TableViewCell* ZRImageAlbumViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                         const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<ZRImageAlbumCell*>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    // Rows map one-to-one onto `groups_`, in the order `setupGroup` added them.
    const Group& group = groups_[size_t(indexPath.row)];
    cell->bind(group.name, group.assets);
    return cell;
}

void ZRImageAlbumViewController::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // Rows out of range, and taps when this screen is outside a navigation stack, are ignored.
    if (indexPath.row >= int(groups_.size()) || !navigationController()) return;
    auto* grid = new ZRImageAssetViewController;
    // Hands over the raw group name; the grid turns it into its title through `displayName`.
    grid->setAssetsGroup(groups_[size_t(indexPath.row)].name, groups_[size_t(indexPath.row)].assets);
    navigationController()->pushViewController(grid, true);
}
