/*
 * Serves map tiles from an in-memory LRU cache and starts one background fetch for each missing
 * tile. Bookkeeping stays on the main queue: inFlight_, failed_, kept_ and index_ are changed only
 * there. alive_ lets late fetch results notice that the source is gone, and onLoaded_ tells the
 * map to ask for tiles again.
 */
#include "chat/location/map/MapTileSource.h"

#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

namespace {

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    // Searching resumes after the inserted text, so a replacement that contains the pattern cannot
    // loop forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

MapTileSource::MapTileSource(std::string urlTemplate) : template_(std::move(urlTemplate)) {}

// Pending main-queue callbacks see this flag, or an expired pointer, and return without touching
// the destroyed source.
MapTileSource::~MapTileSource() { *alive_ = false; }

std::string MapTileSource::urlFor(int z, int x, int y) const {
    std::string url = template_;
    replaceAll(url, "{z}", std::to_string(z));
    replaceAll(url, "{x}", std::to_string(x));
    replaceAll(url, "{y}", std::to_string(y));
    return url;
}

QImage MapTileSource::tile(int z, int x, int y) {
    if (!hasServer()) return {};
    const Key key{z, x, y};
    auto found = index_.find(key);
    if (found != index_.end()) {
        // Splicing moves the entry to the front as the most recent. Splicing within the same list
        // keeps the stored iterator valid.
        kept_.splice(kept_.begin(), kept_, found->second);
        return found->second->second;
    }
    // A key that is in flight is not fetched twice, and a failed key is never retried for the life
    // of this source.
    if (inFlight_.count(key) || failed_.count(key)) return {};
    inFlight_.insert(key);
    const std::string url = urlFor(z, x, y);
    std::weak_ptr<bool> alive = alive_;
    base::GlobalQueue::shared()->async([this, alive, key, url] {
        const base::HttpResponse reply = base::HttpClient::shared().get(url, 20);
        QImage image;
        if (reply.ok()) image = QImage::fromData(reinterpret_cast<const uchar*>(reply.body.data()),
                                                 static_cast<int>(reply.body.size()));
        if (image.isNull()) BLOG(Warn, "map tile " << url << " failed: " << (reply.error.empty() ? std::to_string(reply.status) : reply.error));
        // Results are handed back to the main queue because every set and the cache are touched
        // only there.
        base::MainQueue::shared()->async([this, alive, key, image] {
            auto living = alive.lock();
            if (!living || !*living) return;
            inFlight_.erase(key);
            if (image.isNull()) {
                // A failure is recorded and onLoaded_ is not called.
                failed_.insert(key);
                return;
            }
            keep(key, image);
            if (onLoaded_) onLoaded_();
        });
    });
    return {};
}

void MapTileSource::keep(const Key& key, const QImage& image) {
    kept_.emplace_front(key, image);
    index_[key] = kept_.begin();
    // Eviction takes entries from the back, the least recently used. The index entry is erased
    // first, while the node's key can still be read.
    while (kept_.size() > kKeptTiles) {
        index_.erase(kept_.back().first);
        kept_.pop_back();
    }
}
