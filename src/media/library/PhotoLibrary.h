#pragma once
#include "media/library/PhotoChange.h"
#include "media/library/PhotoLibrarySnapshot.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QFileSystemWatcher;

// The photos library on a desktop: a folder (the user's pictures folder
// unless the settings name another). Its top-level folders are the albums;
// pictures and videos are told apart by their content, and a JPEG's EXIF
// orientation is applied when it is loaded. Changes on disk reach the
// observers through a file-system watcher, in one batch 0.2 s after the last
// event, on the main thread. A video that could not be read yet and was
// written in the last seconds (still being written, which the watcher does
// not report) is read again after as long.
class PhotoLibrary : public QObject {
    Q_OBJECT
public:
    static constexpr double kSettleDelay = 0.2;
    // How long after its last write an unreadable video is looked at again.
    static constexpr double kWriteWindow = 10;

    // The library of the settings' folder, made on first use.
    static std::shared_ptr<PhotoLibrary> sharedPhotoLibrary();
    // Replaces the shared library (tests, a changed setting).
    static void setSharedPhotoLibrary(std::shared_ptr<PhotoLibrary> library);

    explicit PhotoLibrary(std::string root);
    ~PhotoLibrary() override;

    const std::string& root() const { return root_; }
    std::shared_ptr<const PhotoLibrarySnapshot> snapshot() const { return snapshot_; }

    PhotoFetchResult fetchAssetsWithMediaTypes(const std::vector<int>& mediaTypes) const;
    PhotoFetchResult fetchAssetsInAssetCollection(const PhotoAssetCollection& collection,
                                                  const std::vector<int>& mediaTypes) const;
    std::vector<PhotoAssetCollection> fetchTopLevelUserCollections() const;
    std::vector<PhotoAssetCollection> fetchSmartAlbums() const;
    PhotoAssetPtr assetWithLocalIdentifier(const std::string& id) const;

    void registerChangeObserver(PhotoLibraryChangeObserver* observer);
    void unregisterChangeObserver(PhotoLibraryChangeObserver* observer);

    // Reads the folder again now and tells the observers what changed.
    void refresh();

private:
    std::shared_ptr<PhotoLibrarySnapshot> scan();
    PhotoAssetPtr assetForFile(const std::string& path, const std::string& album);
    void watchFolders();
    void scheduleRefresh();

    std::string root_;
    std::shared_ptr<const PhotoLibrarySnapshot> snapshot_;
    std::vector<PhotoLibraryChangeObserver*> observers_;
    QFileSystemWatcher* watcher_;
    // What the content said of each file, kept while its size and time stay.
    std::map<std::string, PhotoAssetPtr> known_;
    // Videos that told nothing when last read, and whether the last scan
    // found one of them written lately.
    std::set<std::string> unreadable_;
    bool unreadVideo_ = false;
};
