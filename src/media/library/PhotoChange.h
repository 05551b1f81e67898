#pragma once
#include "media/library/PhotoFetchResultChangeDetails.h"
#include "media/library/PhotoLibrarySnapshot.h"

#include <memory>
#include <optional>

// One change of the library, between two snapshots: asked for a fetch
// result, it gives that result's change details, or nothing when the result
// did not change.
class PhotoChange {
public:
    PhotoChange(std::shared_ptr<const PhotoLibrarySnapshot> before, std::shared_ptr<const PhotoLibrarySnapshot> after)
        : before_(std::move(before)), after_(std::move(after)) {}

    std::optional<PhotoFetchResultChangeDetails> changeDetailsForFetchResult(const PhotoFetchResult& result) const;
    const PhotoLibrarySnapshot& after() const { return *after_; }

private:
    std::shared_ptr<const PhotoLibrarySnapshot> before_;
    std::shared_ptr<const PhotoLibrarySnapshot> after_;
};

// Told of every library change, on the main thread.
class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const PhotoChange& change) = 0;
};
