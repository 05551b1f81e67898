#pragma once
#include "media/library/PhotoAsset.h"
#include "media/library/PhotoAssetCollection.h"
#include "media/library/PhotoFetchResult.h"

#include <map>
#include <string>
#include <vector>

// The library's contents at one moment: every asset, oldest first, and the
// album folders. Fetches are answered from it.
class PhotoLibrarySnapshot {
public:
    std::vector<PhotoAssetPtr> assets;       // oldest first
    std::vector<std::string> albumFolders;   // absolute paths, by name
    double takenAt = 0;                      // seconds since 1970, for the recent album

    PhotoFetchResult fetch(const PhotoFetchQuery& query) const;
    std::vector<PhotoAssetCollection> userCollections() const;
    std::vector<PhotoAssetCollection> smartAlbums() const;
    static bool admits(const PhotoFetchQuery& query, const PhotoAsset& asset, double now);
};
