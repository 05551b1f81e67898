#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Media types as the photo library numbers them.
enum class PhotoMediaType { Unknown = 0, Image = 1, Video = 2 };

// One picture or video of the photos library: a file of the library's
// folder, told apart by its content.
struct PhotoAsset {
    std::string localIdentifier;  // the file's absolute path
    PhotoMediaType mediaType = PhotoMediaType::Unknown;
    double creationDate = 0;      // seconds since 1970 (the file's modification time)
    int64_t fileSize = 0;
    double duration = 0;          // seconds, videos only
    std::string albumFolder;      // the album (top-level folder) it lies in; empty at the root

    const std::string& path() const { return localIdentifier; }
    bool isVideo() const { return mediaType == PhotoMediaType::Video; }
};

using PhotoAssetPtr = std::shared_ptr<const PhotoAsset>;
