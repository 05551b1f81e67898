#pragma once
#include "media/library/PhotoFetchResult.h"

#include <vector>

// How one fetch result changed: the indexes removed (in the result before),
// inserted and changed (in the result after), and whether assets that stayed
// changed their order.
struct PhotoFetchResultChangeDetails {
    PhotoFetchResult fetchResultBeforeChanges;
    PhotoFetchResult fetchResultAfterChanges;
    bool hasIncrementalChanges = true;
    bool hasMoves = false;
    std::vector<int> removedIndexes;
    std::vector<int> insertedIndexes;
    std::vector<int> changedIndexes;

    // The details between two results of the same query.
    static PhotoFetchResultChangeDetails between(const PhotoFetchResult& before, const PhotoFetchResult& after);
    bool hasChanges() const {
        return hasMoves || !removedIndexes.empty() || !insertedIndexes.empty() || !changedIndexes.empty();
    }
};
