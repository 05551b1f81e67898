/*
 * Assets are matched by identifier, not by pointer, so a newly built asset for the same file still
 * matches.
 */
#include "media/library/PhotoFetchResult.h"

int PhotoFetchResult::indexOfObject(const PhotoAssetPtr& asset) const {
    // A null asset is never found.
    if (!asset) return -1;
    for (size_t i = 0; i < assets_.size(); ++i) {
        if (assets_[i]->localIdentifier == asset->localIdentifier) return static_cast<int>(i);
    }
    return -1;
}

size_t PhotoFetchResult::countOfAssetsWithMediaType(PhotoMediaType type) const {
    size_t n = 0;
    for (const auto& asset : assets_) n += asset->mediaType == type ? 1 : 0;
    return n;
}
