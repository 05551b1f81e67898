/*
 * Computes the difference between two fetch results of one query by matching assets on their
 * identifiers.
 */
#include "media/library/PhotoFetchResultChangeDetails.h"

#include <algorithm>
#include <map>

PhotoFetchResultChangeDetails PhotoFetchResultChangeDetails::between(const PhotoFetchResult& before,
                                                                     const PhotoFetchResult& after) {
    PhotoFetchResultChangeDetails details;
    details.fetchResultBeforeChanges = before;
    details.fetchResultAfterChanges = after;
    std::map<std::string, int> afterIndex;
    // Identifier-to-index maps make each lookup below logarithmic instead of a scan of the other
    // result.
    for (size_t i = 0; i < after.count(); ++i) afterIndex[after.objectAtIndex(i)->localIdentifier] = int(i);
    std::map<std::string, int> beforeIndex;
    for (size_t i = 0; i < before.count(); ++i) beforeIndex[before.objectAtIndex(i)->localIdentifier] = int(i);

    std::vector<int> keptAfterOrder;  // after-indexes of kept assets, in before order
    for (size_t i = 0; i < before.count(); ++i) {
        const PhotoAssetPtr& old = before.objects()[i];
        auto it = afterIndex.find(old->localIdentifier);
        if (it == afterIndex.end()) {
            // Removed indexes are pushed in before order, so they come out ascending.
            details.removedIndexes.push_back(int(i));
            continue;
        }
        keptAfterOrder.push_back(it->second);
        const PhotoAssetPtr& now = after.objects()[size_t(it->second)];
        // An asset counts as changed when its size, time or type differs; its index is the one in
        // the result after.
        if (now->fileSize != old->fileSize || now->creationDate != old->creationDate ||
            now->mediaType != old->mediaType)
            details.changedIndexes.push_back(it->second);
    }
    for (size_t i = 0; i < after.count(); ++i) {
        if (!beforeIndex.count(after.objectAtIndex(i)->localIdentifier)) details.insertedIndexes.push_back(int(i));
    }
    // Kept assets' after-indexes, read in before order, fall only when two of them swapped.
    // Example: before [A,B,C], after [C,A] gives removed [1] and kept order [1,0]; since 0 is less
    // than 1, there are moves.
    for (size_t i = 1; i < keptAfterOrder.size(); ++i) {
        if (keptAfterOrder[i] < keptAfterOrder[i - 1]) details.hasMoves = true;
    }
    // Changed indexes were gathered in before order, so moves can leave them unsorted.
    std::sort(details.changedIndexes.begin(), details.changedIndexes.end());
    return details;
}
