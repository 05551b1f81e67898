/*
 * Answers picker queries from an in-memory snapshot of the library. `admits` decides whether one
 * asset belongs: its media type must be among those requested, then the query's collection id
 * selects all assets, a smart album (videos or recently added) or one album folder. `fetch`
 * applies that test to the assets in snapshot order. `userCollections` turns each album folder
 * into a collection, and `smartAlbums` lists the two smart albums whose ids `admits` recognises.
 */
#include "media/library/PhotoLibrarySnapshot.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace {

// Smart album ids are "smart:" plus the subtype number, so subtype 7 gives "smart:7".
// `smartAlbums` and `admits` both build them here, which keeps the two matching.
std::string smartId(int subtype) { return "smart:" + std::to_string(subtype); }

}  // namespace

bool PhotoLibrarySnapshot::admits(const PhotoFetchQuery& query, const PhotoAsset& asset, double now) {
    const int type = static_cast<int>(asset.mediaType);
    if (std::find(query.mediaTypes.begin(), query.mediaTypes.end(), type) == query.mediaTypes.end()) return false;
    const std::string& id = query.collectionId;
    // An empty collection id means no collection, so every asset of a requested type passes.
    if (id.empty()) return true;
    if (id == smartId(PhotoAssetCollection::kSubtypeSmartAlbumVideos)) return asset.isVideo();
    // The bound is inclusive, and `now` is the value the caller supplies, not the clock.
    if (id == smartId(PhotoAssetCollection::kSubtypeSmartAlbumRecentlyAdded))
        return now - asset.creationDate <= PhotoAssetCollection::kRecentSeconds;
    return asset.albumFolder == id;
}

PhotoFetchResult PhotoLibrarySnapshot::fetch(const PhotoFetchQuery& query) const {
    std::vector<PhotoAssetPtr> found;
    for (const auto& asset : assets) {
        // Every fetch measures recency against `takenAt`, so the recent album gives the same
        // answer for the whole life of the snapshot.
        if (admits(query, *asset, takenAt)) found.push_back(asset);
    }
    return PhotoFetchResult(query, std::move(found));
}

std::vector<PhotoAssetCollection> PhotoLibrarySnapshot::userCollections() const {
    std::vector<PhotoAssetCollection> collections;
    for (const auto& folder : albumFolders) {
        PhotoAssetCollection c;
        c.localIdentifier = folder;
        c.folder = folder;
        // The title is the last path component, so "/x/Trips" gives "Trips".
        c.localizedTitle = QFileInfo(QString::fromStdString(folder)).fileName().toStdString();
        collections.push_back(c);
    }
    return collections;
}

std::vector<PhotoAssetCollection> PhotoLibrarySnapshot::smartAlbums() const {
    // The recent pictures first.
    PhotoAssetCollection recent;
    recent.localIdentifier = smartId(PhotoAssetCollection::kSubtypeSmartAlbumRecentlyAdded);
    recent.localizedTitle = "最近添加";
    recent.smart = true;
    recent.subtype = PhotoAssetCollection::kSubtypeSmartAlbumRecentlyAdded;
    PhotoAssetCollection videos;
    videos.localIdentifier = smartId(PhotoAssetCollection::kSubtypeSmartAlbumVideos);
    videos.localizedTitle = "视频";
    videos.smart = true;
    videos.subtype = PhotoAssetCollection::kSubtypeSmartAlbumVideos;
    // Only these two smart albums exist, recent first. Their `folder` stays unset, because
    // `admits` matches them by id.
    return {recent, videos};
}
