#pragma once
#include "base/DispatchQueue.h"

#include <mutex>
#include <optional>
#include <string>

// The resource cache: downloaded and uploaded resources (chat pictures and
// their thumbnails, a picture while it uploads, map snapshots, remote images,
// chat backgrounds) kept as files under Library/Caches/Resource, one file per
// key. A key is usually the resource's address, or a message id or a jid; its
// file name is hashString(key, cache key). There is no index, no expiry and
// no size limit.
//
// A file holds the resource's bytes unchanged, or the no-resource marker (two
// zero bytes) for a key whose resource failed to download.
//
// File operations take no lock and may run on any thread; every write goes
// to a temporary file that is then renamed over the old one, so a reader
// sees the old or the new content, never a part.
class KX_DataController {
public:
    // The salt of the file names, a setting whose default is the original one.
    static constexpr const char* kDefaultCacheKey = "davido";

    // The one cache object.
    static KX_DataController& getInstance();
    KX_DataController(const KX_DataController&) = delete;
    KX_DataController& operator=(const KX_DataController&) = delete;

    // Writes the bytes to the key's file, making the folder when missing.
    // Nothing for an empty key. Failures are logged, not reported.
    void saveResourceWithFileName(const std::string& key, const std::string& data);
    // The content of the file at `source` as the key's resource, without
    // reading it into memory: a hard link when both lie on one file system,
    // else a streamed copy; either way a reader sees the old or the new
    // content. False when it could not be stored.
    bool saveResourceFromFile(const std::string& key, const std::string& source);
    // The same write in the background; no bytes (the null object) stores the
    // no-resource marker. Nothing for an empty key.
    void addResource(const std::optional<std::string>& data, const std::string& key);

    // The bytes of the key's file; none for an empty key or a missing file.
    std::optional<std::string> getResourceData(const std::string& key) const;
    // The key's file decoded as a picture; a null picture for an empty key, a
    // missing file, the no-resource marker or bytes that are no picture.
    // The manager's layer has no image type: the caller names its own, which
    // decodes with Image::fromData(bytes, size) (QImage for the screens).
    template <class Image>
    Image getResourceImage(const std::string& key) const;
    // The bytes of the file of that derived name in the folder; none for an
    // empty name, a name that is not a derived one, or a missing file.
    std::optional<std::string> getResourceWithFileName(const std::string& name) const;
    // The full path of the key's file, whether or not it exists; none for an
    // empty key.
    std::optional<std::string> getSourcePath(const std::string& key) const;
    // Removes the key's file when it exists; every other file stays.
    void deleteResourceWithFileName(const std::string& key);
    // Kept for the callers; the cache has nothing to save or tear down.
    void save() {}
    void destroy() {}

    // The file name of a key: HMAC-SHA256 keyed with the salt over the key's
    // host and decoded relative path when the key reads as a URL (scheme,
    // user, port, query and fragment play no part), else over the whole key;
    // 64 lower-case hexadecimal digits. None when the text or salt is empty.
    static std::optional<std::string> hashString(const std::string& text, const std::string& salt);
    // The two zero bytes stored for a resource that failed to download.
    static const std::string& noResourceMarker();

    // Library/Caches/Resource of the application home (not made here).
    static std::string folder();

    std::string cacheKey() const;
    void setCacheKey(const std::string& key);
    // Where addResource writes; none: the global background queue.
    void setBackgroundQueue(base::QueuePtr queue);

private:
    KX_DataController() = default;
    // The key's bytes unless they are missing or the marker.
    std::optional<std::string> pictureBytes(const std::string& key) const;
    std::optional<std::string> pathOfName(const std::string& name) const;

    mutable std::mutex mutex_;  // guards the settings below, not the files
    std::string cacheKey_ = kDefaultCacheKey;
    base::QueuePtr background_;
};

template <class Image>
Image KX_DataController::getResourceImage(const std::string& key) const {
    const std::optional<std::string> bytes = pictureBytes(key);
    if (!bytes) return Image();
    return Image::fromData(reinterpret_cast<const unsigned char*>(bytes->data()), static_cast<int>(bytes->size()));
}
