/*
 * Keeps thumbnails for assets the pickers are about to show, and answers thumbnail requests. A
 * request is answered from the cache when its entry holds a decoded picture, waits on an entry
 * whose caching decode is still running, or else decodes once on the global queue without storing
 * the result. Starting caching puts a placeholder in the map and decodes on the global queue.
 * Stopping caching drops entries, but keeps any that still have waiting handlers until they are
 * served. The mutex, map and alive flag sit behind shared pointers, so queued tasks can outlive
 * the manager and then do nothing.
 */
#include "media/library/CachingImageManager.h"

#include "media/library/AssetImageLoader.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

CachingImageManager::CachingImageManager(QObject* parent)
    : QObject(parent),
      lock_(std::make_shared<std::mutex>()),
      cache_(std::make_shared<std::map<Key, Entry>>()),
      alive_(std::make_shared<bool>(true)) {}

CachingImageManager::~CachingImageManager() {
    // Clearing `alive_` under the lock means every queued task sees it and returns without
    // touching the map or calling a handler; the shared pointers keep the mutex and map themselves
    // valid.
    std::lock_guard<std::mutex> guard(*lock_);
    *alive_ = false;
    cache_->clear();
}

CachingImageManager::Key CachingImageManager::keyFor(const PhotoAsset& asset, const QSize& size,
                                                     ImageContentMode mode) {
    // The key holds the file's size and modification time, so a file rewritten in place gets a new
    // key rather than a stale picture. Example: identifier "/p/a.jpg", 100x100, AspectFill, 2048
    // bytes, time 12.5 gives "/p/a.jpg|100x100|1|2048|12.500000".
    return asset.localIdentifier + "|" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + "|" +
           std::to_string(int(mode)) + "|" + std::to_string(asset.fileSize) + "|" +
           std::to_string(asset.creationDate);
}

void CachingImageManager::requestImageForAsset(const PhotoAssetPtr& asset, const QSize& targetSize,
                                               ImageContentMode mode, ResultHandler result) {
    if (!asset) return;
    const Key key = keyFor(*asset, targetSize, mode);
    {
        std::lock_guard<std::mutex> guard(*lock_);
        auto it = cache_->find(key);
        if (it != cache_->end()) {
            // Even a cached picture is posted to the main queue, so the handler never runs inside
            // this call.
            if (it->second.ready) {
                const QImage image = it->second.image;
                base::MainQueue::shared()->async([result, image] { result(image); });
                return;
            }
            // The caching decode already running for this key serves this handler when it
            // finishes.
            it->second.waiting.push_back(std::move(result));
            return;
        }
    }
    const std::string path = asset->localIdentifier;
    auto alive = alive_;
    auto lock = lock_;
    // Only the path and the shared pointers are captured, never `this`, so the task can finish
    // after the manager is gone.
    base::GlobalQueue::shared()->async([path, targetSize, mode, result, alive, lock] {
        const QImage image = AssetImageLoader::loadImage(path, targetSize, mode);
        base::MainQueue::shared()->async([image, result, alive, lock] {
            {
                std::lock_guard<std::mutex> guard(*lock);
                if (!*alive) return;
            }
            result(image);
        });
    });
}

void CachingImageManager::startCachingImagesForAssets(const std::vector<PhotoAssetPtr>& assets,
                                                      const QSize& targetSize, ImageContentMode mode) {
    calls_.push_back("start " + std::to_string(assets.size()));
    for (const auto& asset : assets) {
        if (!asset) continue;
        const Key key = keyFor(*asset, targetSize, mode);
        {
            std::lock_guard<std::mutex> guard(*lock_);
            // A key already present, ready or still decoding, is not decoded again.
            if (cache_->count(key)) continue;
            (*cache_)[key] = Entry{};
        }
        const std::string path = asset->localIdentifier;
        auto cache = cache_;
        auto lock = lock_;
        auto alive = alive_;
        base::GlobalQueue::shared()->async([path, targetSize, mode, key, cache, lock, alive] {
            {
                std::lock_guard<std::mutex> guard(*lock);
                // The entry is missing when a stop call erased it before this task ran; the decode
                // is then skipped.
                if (!*alive || !cache->count(key)) return;  // stopped before its turn
                if (cache->at(key).stopped && cache->at(key).waiting.empty()) {
                    cache->erase(key);
                    return;
                }
            }
            // Decoding runs outside the lock, so requests and stop calls are not held up by it.
            const QImage image = AssetImageLoader::loadImage(path, targetSize, mode);
            std::vector<ResultHandler> waiting;
            {
                std::lock_guard<std::mutex> guard(*lock);
                auto it = cache->find(key);
                // The lookup is repeated because a stop call may have erased the entry during the
                // decode.
                if (!*alive || it == cache->end()) return;
                it->second.image = image;
                it->second.ready = true;
                waiting.swap(it->second.waiting);
                // A stopped entry is kept only long as its waiting handlers need it; once they are
                // taken it is erased.
                if (it->second.stopped) cache->erase(it);
            }
            // With no handlers waiting, the picture just stays in the map for later requests.
            if (waiting.empty()) return;
            base::MainQueue::shared()->async([waiting, image, alive, lock] {
                {
                    std::lock_guard<std::mutex> guard(*lock);
                    if (!*alive) return;
                }
                for (const auto& handler : waiting) handler(image);
            });
        });
    }
}

void CachingImageManager::stopCachingImagesForAssets(const std::vector<PhotoAssetPtr>& assets,
                                                     const QSize& targetSize, ImageContentMode mode) {
    calls_.push_back("stop " + std::to_string(assets.size()));
    {
        std::lock_guard<std::mutex> guard(*lock_);
        for (const auto& asset : assets) {
            if (!asset) continue;
            auto it = cache_->find(keyFor(*asset, targetSize, mode));
            if (it == cache_->end()) continue;
            // An entry with handlers still waiting is only marked, so the running decode can still
            // answer them; any other entry, ready or in flight, is erased now.
            if (!it->second.waiting.empty()) {
                it->second.stopped = true;  // a cell still waits: dropped once it is served
                continue;
            }
            cache_->erase(it);
        }
    }
}

void CachingImageManager::stopCachingImagesForAllAssets() {
    calls_.push_back("stopAll");
    std::lock_guard<std::mutex> guard(*lock_);
    // Like the per-asset stop, but applied to every entry in the map.
    for (auto it = cache_->begin(); it != cache_->end();) {
        if (it->second.waiting.empty()) {
            it = cache_->erase(it);
        } else {
            it->second.stopped = true;
            ++it;
        }
    }
}

size_t CachingImageManager::cachedCount() const {
    std::lock_guard<std::mutex> guard(*lock_);
    return cache_->size();
}

size_t CachingImageManager::heldImageCount() const {
    std::lock_guard<std::mutex> guard(*lock_);
    size_t n = 0;
    // Placeholders still decoding, and decodes that yielded an empty image, are not counted here,
    // though `cachedCount` counts them.
    for (const auto& entry : *cache_) n += entry.second.ready && !entry.second.image.isNull() ? 1 : 0;
    return n;
}
