#pragma once
#include <memory>
#include <mutex>
#include <string>

// The map and geographic search service of the location screens (the chat
// layer's location folder), as the launch uses it: it is handed its access
// key. The location screens install their own (ZarvoMapServices), which
// gives the key to their search service; until then the key is only kept.
class MapServices {
public:
    virtual ~MapServices() = default;
    static MapServices& shared();
    static void install(std::unique_ptr<MapServices> services);

    // What the launch calls: the key to the installed service, and back.
    static void setApiKey(const std::string& key);
    static std::string apiKey();

    virtual void configureApiKey(const std::string& key);
    virtual std::string currentApiKey() const;

private:
    mutable std::mutex mutex_;
    std::string key_;
};
