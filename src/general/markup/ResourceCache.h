#pragma once
#include <QImage>

#include <optional>
#include <string>

// What the mark-up parser asks of the resource cache: files kept under a key
// (a picture's address, or a message id for a picture being composed) in one
// folder. DataControllerResources serves it from the IM layer's resource
// cache (the default); tests may put another in its place.
class ResourceCache {
public:
    virtual ~ResourceCache() = default;

    virtual std::optional<std::string> getResourceData(const std::string& key) = 0;
    // Null when missing or undecodable.
    virtual QImage getResourceImage(const std::string& key) = 0;
    // The key's file, whether or not it exists; nothing when the key has no name.
    virtual std::optional<std::string> getSourcePath(const std::string& key) = 0;
    // Any thread.
    virtual void saveResourceWithFileName(const std::string& key, const std::string& data) = 0;
    // The folder of the cached files; pictures outside it are never read.
    virtual std::string resourceFolder() const = 0;
};
