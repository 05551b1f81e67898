#pragma once
#include <string>

// An album of the photos library: a top-level folder (a user collection) or
// one of the library's own smart albums.
struct PhotoAssetCollection {
    // Smart-album subtypes as the photo library numbers them.
    static constexpr int kSubtypeAlbumRegular = 2;
    static constexpr int kSubtypeSmartAlbumVideos = 202;
    static constexpr int kSubtypeSmartAlbumRecentlyAdded = 206;
    static constexpr double kRecentSeconds = 30 * 24 * 3600.0;

    std::string localIdentifier;  // "smart:<subtype>" or the folder's path
    std::string localizedTitle;
    bool smart = false;
    int subtype = kSubtypeAlbumRegular;
    std::string folder;  // user collections: the folder's absolute path
};
