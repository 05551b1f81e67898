#pragma once
#include <QImage>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

// The map's tiles in the usual z/x/y scheme from a tile server whose address
// template is a setting ("{z}", "{x}" and "{y}" replaced). Tiles are fetched
// on a background queue and kept in memory (the most recently used few
// hundred); a tile that failed is not asked again by this source. With no
// template there is no server: tile() always gives a null image and the map
// draws its own grid. Main thread, except the fetches.
class MapTileSource {
public:
    static constexpr size_t kKeptTiles = 256;
    using Loaded = std::function<void()>;

    explicit MapTileSource(std::string urlTemplate);
    ~MapTileSource();
    MapTileSource(const MapTileSource&) = delete;
    MapTileSource& operator=(const MapTileSource&) = delete;

    bool hasServer() const { return !template_.empty(); }
    std::string urlFor(int z, int x, int y) const;

    // The tile when it is here; otherwise a null image, and the tile is
    // fetched (once) and `onLoaded` called on the main queue when it came.
    QImage tile(int z, int x, int y);
    void setOnLoaded(Loaded onLoaded) { onLoaded_ = std::move(onLoaded); }
    size_t tilesInFlight() const { return inFlight_.size(); }
    size_t tilesFailed() const { return failed_.size(); }

private:
    using Key = std::tuple<int, int, int>;
    void keep(const Key& key, const QImage& image);

    std::string template_;
    std::list<std::pair<Key, QImage>> kept_;  // most recent first
    std::map<Key, std::list<std::pair<Key, QImage>>::iterator> index_;
    std::set<Key> inFlight_;
    std::set<Key> failed_;
    Loaded onLoaded_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
