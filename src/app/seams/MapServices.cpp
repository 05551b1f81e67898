#include "app/seams/MapServices.h"

#include <mutex>

namespace {
std::mutex& mapKeyLock() {
    static std::mutex m;
    return m;
}
std::string& mapKey() {
    static std::string key;
    return key;
}
}  // namespace

void MapServices::setApiKey(const std::string& key) {
    std::lock_guard<std::mutex> guard(mapKeyLock());
    mapKey() = key;
}

std::string MapServices::apiKey() {
    std::lock_guard<std::mutex> guard(mapKeyLock());
    return mapKey();
}
