#pragma once
#include "general/markup/ResourceCache.h"

// The resource cache of the IM layer (KX_DataController) as the mark-up
// parser reaches it; pictures decode to QImage.
class DataControllerResources : public ResourceCache {
public:
    std::optional<std::string> getResourceData(const std::string& key) override;
    QImage getResourceImage(const std::string& key) override;
    std::optional<std::string> getSourcePath(const std::string& key) override;
    void saveResourceWithFileName(const std::string& key, const std::string& data) override;
    std::string resourceFolder() const override;
};
