#pragma once
#include "media/library/ImageContentMode.h"
#include "media/library/PhotoAsset.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Serves the pickers' thumbnails: a request decodes on the global queue and
// answers on the main queue; assets being cached (the region around what is
// visible) are decoded ahead and kept until caching stops for them, so the
// cells' requests for them are answered at once. Keeps nothing else.
class CachingImageManager : public QObject {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(const QImage& image)>;
    // The largest size a request can name: the whole picture.
    static QSize maximumSize() { return QSize(); }

    explicit CachingImageManager(QObject* parent = nullptr);
    ~CachingImageManager() override;

    // Answers on the main queue (at once from the cache when it holds the
    // picture). An empty image answers a file that cannot be read.
    void requestImageForAsset(const PhotoAssetPtr& asset, const QSize& targetSize, ImageContentMode mode,
                              ResultHandler result);
    void startCachingImagesForAssets(const std::vector<PhotoAssetPtr>& assets, const QSize& targetSize,
                                     ImageContentMode mode);
    void stopCachingImagesForAssets(const std::vector<PhotoAssetPtr>& assets, const QSize& targetSize,
                                    ImageContentMode mode);
    void stopCachingImagesForAllAssets();

    // How many pictures are held (or being decoded) for the cache.
    size_t cachedCount() const;
    // How many decoded pictures the cache holds now.
    size_t heldImageCount() const;
    // The caching calls made, for a look at what scrolling asks: "start n",
    // "stop n", "stopAll".
    const std::vector<std::string>& cachingCalls() const { return calls_; }
    void clearCachingCalls() { calls_.clear(); }

private:
    struct Entry {
        QImage image;
        bool ready = false;
        bool stopped = false;  // caching stopped while a cell waited: dropped once served
        std::vector<ResultHandler> waiting;
    };
    using Key = std::string;
    static Key keyFor(const PhotoAsset& asset, const QSize& size, ImageContentMode mode);

    std::shared_ptr<std::mutex> lock_;
    std::shared_ptr<std::map<Key, Entry>> cache_;
    std::shared_ptr<bool> alive_;
    std::vector<std::string> calls_;
};
