/*
 * Scans a folder and its top-level subfolders into snapshots of assets. It watches those folders,
 * and after a burst of events it rescans once and tells observers of the change between the old
 * and new snapshot. `known_` lets a rescan reuse the asset of any file whose size, time and album
 * are unchanged. `unreadable_` tracks videos whose duration could not be read, so that a lately
 * written one triggers another rescan.
 */
#include "media/library/PhotoLibrary.h"

#include "media/platform/MediaSettings.h"
#include "media/video/VideoFileInfo.h"

#include "toolkit/core/DelayedCalls.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeDatabase>

#include <algorithm>
#include <mutex>

namespace {

std::mutex& sharedLock() {
    static std::mutex m;
    return m;
}

std::shared_ptr<PhotoLibrary>& sharedSlot() {
    static std::shared_ptr<PhotoLibrary> library;
    return library;
}

PhotoMediaType mediaTypeOf(const QString& path) {
    static const QMimeDatabase db;
    // Content is matched, not the extension, so a JPEG named .txt still counts as an image.
    const QString name = db.mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    if (name.startsWith("image/")) return PhotoMediaType::Image;
    if (name.startsWith("video/")) return PhotoMediaType::Video;
    return PhotoMediaType::Unknown;
}

}  // namespace

std::shared_ptr<PhotoLibrary> PhotoLibrary::sharedPhotoLibrary() {
    std::lock_guard<std::mutex> lock(sharedLock());
    auto& slot = sharedSlot();
    // A changed library folder setting replaces the shared library on the next call. Otherwise the
    // same object is returned.
    if (!slot || slot->root() != MediaSettings::photoLibraryFolder())
        slot = std::make_shared<PhotoLibrary>(MediaSettings::photoLibraryFolder());
    return slot;
}

void PhotoLibrary::setSharedPhotoLibrary(std::shared_ptr<PhotoLibrary> library) {
    std::lock_guard<std::mutex> lock(sharedLock());
    sharedSlot() = std::move(library);
}

PhotoLibrary::PhotoLibrary(std::string root) : root_(std::move(root)), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) { scheduleRefresh(); });
    snapshot_ = scan();
    watchFolders();
    // A video still being written when the first scan ran gets rescanned soon.
    if (unreadVideo_) scheduleRefresh();
}

// Cancels delayed calls scheduled with this object, so a pending refresh does not run on a
// destroyed library.
PhotoLibrary::~PhotoLibrary() { toolkit::DelayedCalls::cancelAll(this); }

PhotoAssetPtr PhotoLibrary::assetForFile(const std::string& path, const std::string& album) {
    const QFileInfo info(QString::fromStdString(path));
    const double date = info.lastModified().toMSecsSinceEpoch() / 1000.0;
    const int64_t size = info.size();
    // A video that tells nothing and was written lately is likely still
    // being written: look again soon.
    const auto noteUnread = [&] {
        // Example: a video whose duration could not be read, last written 3 s ago (less than
        // kWriteWindow, 10 s), sets the flag, and the scan schedules another refresh.
        if (unreadable_.count(path) && QDateTime::currentMSecsSinceEpoch() / 1000.0 - date < kWriteWindow)
            unreadVideo_ = true;
    };
    auto it = known_.find(path);
    // An unchanged file keeps its asset, which skips the content sniffing and the video duration
    // read.
    if (it != known_.end() && it->second->fileSize == size && it->second->creationDate == date &&
        it->second->albumFolder == album) {
        noteUnread();
        return it->second;
    }
    auto asset = std::make_shared<PhotoAsset>();
    asset->localIdentifier = path;
    asset->mediaType = mediaTypeOf(info.filePath());
    asset->creationDate = date;
    asset->fileSize = size;
    asset->albumFolder = album;
    // Erased first so that a video that has become readable leaves the set.
    unreadable_.erase(path);
    if (asset->isVideo()) {
        const double duration = VideoFileInfo::duration(path);
        // A negative duration marks the video unreadable; the asset stores 0 instead.
        if (duration < 0) unreadable_.insert(path);
        asset->duration = std::max(0.0, duration);
    }
    known_[path] = asset;
    noteUnread();
    return asset;
}

std::shared_ptr<PhotoLibrarySnapshot> PhotoLibrary::scan() {
    // Reset so that only videos met in this scan can set it again.
    unreadVideo_ = false;
    auto snap = std::make_shared<PhotoLibrarySnapshot>();
    snap->takenAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    const QDir root(QString::fromStdString(root_));
    auto addFiles = [&](const QDir& dir, const std::string& album) {
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
            PhotoAssetPtr asset = assetForFile(file.absoluteFilePath().toStdString(), album);
            // Files of unknown type stay in `known_` but are left out of the snapshot.
            if (asset->mediaType != PhotoMediaType::Unknown) snap->assets.push_back(asset);
        }
    };
    if (root.exists()) {
        addFiles(root, {});
        // Only one level of subfolders is read; each is an album, and deeper folders are not
        // entered.
        for (const QFileInfo& sub : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name)) {
            const std::string folder = sub.absoluteFilePath().toStdString();
            snap->albumFolders.push_back(folder);
            addFiles(QDir(sub.absoluteFilePath()), folder);
        }
    }
    std::stable_sort(snap->assets.begin(), snap->assets.end(), [](const PhotoAssetPtr& a, const PhotoAssetPtr& b) {
        // Ties in time are broken by path, so equal times keep one order from scan to scan and do
        // not read as moves.
        if (a->creationDate != b->creationDate) return a->creationDate < b->creationDate;
        return a->localIdentifier < b->localIdentifier;
    });
    // Forget files that are gone.
    for (auto it = known_.begin(); it != known_.end();) {
        // Files that are gone from disk are dropped from both maps, so neither grows without end.
        if (QFileInfo::exists(QString::fromStdString(it->first))) {
            ++it;
        } else {
            unreadable_.erase(it->first);
            it = known_.erase(it);
        }
    }
    return snap;
}

void PhotoLibrary::watchFolders() {
    // The watch list is rebuilt from scratch, so new album folders are watched and removed ones
    // are dropped.
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    QStringList folders;
    if (QDir(QString::fromStdString(root_)).exists()) folders << QString::fromStdString(root_);
    for (const auto& f : snapshot_->albumFolders) folders << QString::fromStdString(f);
    if (!folders.isEmpty()) watcher_->addPaths(folders);
}

void PhotoLibrary::scheduleRefresh() {
    toolkit::DelayedCalls::cancel(this, "refresh");
    // Cancelling and scheduling again makes a burst of events produce one refresh, kSettleDelay
    // (0.2 s) after the last event.
    toolkit::DelayedCalls::after(this, kSettleDelay, [this] { refresh(); }, "refresh");
}

void PhotoLibrary::refresh() {
    auto before = snapshot_;
    snapshot_ = scan();
    watchFolders();
    // Scheduled before observers are told, so a video still being written is read again even if an
    // observer throws.
    if (unreadVideo_) scheduleRefresh();
    const PhotoChange change(before, snapshot_);
    // Iterates over a copy, so observers may register or unregister from inside their callback.
    // The check below skips any observer removed during the loop.
    const auto observers = observers_;
    for (PhotoLibraryChangeObserver* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->photoLibraryDidChange(change);
    }
}

PhotoFetchResult PhotoLibrary::fetchAssetsWithMediaTypes(const std::vector<int>& mediaTypes) const {
    // An empty collection id asks for the whole library.
    return snapshot_->fetch(PhotoFetchQuery{{}, mediaTypes});
}

PhotoFetchResult PhotoLibrary::fetchAssetsInAssetCollection(const PhotoAssetCollection& collection,
                                                            const std::vector<int>& mediaTypes) const {
    return snapshot_->fetch(PhotoFetchQuery{collection.localIdentifier, mediaTypes});
}

std::vector<PhotoAssetCollection> PhotoLibrary::fetchTopLevelUserCollections() const {
    return snapshot_->userCollections();
}

std::vector<PhotoAssetCollection> PhotoLibrary::fetchSmartAlbums() const { return snapshot_->smartAlbums(); }

PhotoAssetPtr PhotoLibrary::assetWithLocalIdentifier(const std::string& id) const {
    // A linear search of the current snapshot; it returns null once a refresh has dropped the
    // file.
    for (const auto& asset : snapshot_->assets) {
        if (asset->localIdentifier == id) return asset;
    }
    return nullptr;
}

void PhotoLibrary::registerChangeObserver(PhotoLibraryChangeObserver* observer) {
    // Registering the same observer twice has no effect, so it is told of each change once.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void PhotoLibrary::unregisterChangeObserver(PhotoLibraryChangeObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}
