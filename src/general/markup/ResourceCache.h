#pragma once
#include "base/Value.h"

#include <QImage>

#include <optional>
#include <string>

// What the mark-up parser asks of the resource cache: files kept under a key
// (a picture's address, or a message id for a picture being composed) in one
// folder. The IM layer's resource cache implements it; until one is
// installed nothing is cached and nothing is kept.
class ResourceCache {
public:
    virtual ~ResourceCache() = default;

    virtual std::optional<base::Bytes> getResourceData(const std::string& key) = 0;
    // Null when missing or undecodable.
    virtual QImage getResourceImage(const std::string& key) = 0;
    // The key's file, whether or not it exists; nothing when the key has no name.
    virtual std::optional<std::string> getSourcePath(const std::string& key) = 0;
    // Any thread.
    virtual void saveResourceWithFileName(const std::string& key, const base::Bytes& data) = 0;
    // The folder of the cached files; pictures outside it are never read.
    virtual std::string resourceFolder() const = 0;
};
