#pragma once
#include "media/library/PhotoAsset.h"

#include <string>
#include <vector>

// What a fetch asked for: a collection (empty: the whole library) and the
// media types admitted. Results are sorted by creation date, oldest first.
struct PhotoFetchQuery {
    std::string collectionId;
    std::vector<int> mediaTypes{2, 1};
    bool operator==(const PhotoFetchQuery&) const = default;
};

// The assets of one fetch, oldest first, with the query that made them (a
// library change recomputes the same query).
class PhotoFetchResult {
public:
    PhotoFetchResult() = default;
    PhotoFetchResult(PhotoFetchQuery query, std::vector<PhotoAssetPtr> assets)
        : query_(std::move(query)), assets_(std::move(assets)) {}

    size_t count() const { return assets_.size(); }
    bool empty() const { return assets_.empty(); }
    PhotoAssetPtr objectAtIndex(size_t index) const { return index < assets_.size() ? assets_[index] : nullptr; }
    PhotoAssetPtr firstObject() const { return assets_.empty() ? nullptr : assets_.front(); }
    PhotoAssetPtr lastObject() const { return assets_.empty() ? nullptr : assets_.back(); }
    // -1 when absent; assets are compared by identifier.
    int indexOfObject(const PhotoAssetPtr& asset) const;
    bool containsObject(const PhotoAssetPtr& asset) const { return indexOfObject(asset) >= 0; }
    size_t countOfAssetsWithMediaType(PhotoMediaType type) const;
    const std::vector<PhotoAssetPtr>& objects() const { return assets_; }
    const PhotoFetchQuery& query() const { return query_; }

private:
    PhotoFetchQuery query_;
    std::vector<PhotoAssetPtr> assets_;
};
