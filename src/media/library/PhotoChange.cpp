/*
 * A result's change details come from running its own query again on the snapshot after the change
 * and comparing the two results.
 */
#include "media/library/PhotoChange.h"

std::optional<PhotoFetchResultChangeDetails> PhotoChange::changeDetailsForFetchResult(
    const PhotoFetchResult& result) const {
    const PhotoFetchResult now = after_->fetch(result.query());
    PhotoFetchResultChangeDetails details = PhotoFetchResultChangeDetails::between(result, now);
    if (!details.hasChanges()) return std::nullopt;
    return details;
}
