/*
 * Reads the picture size limit from a settings store, falling back to the default.
 */
#include "im/service/PictureDownloadLimit.h"

#include "store/ZarvoUserCacheManager.h"

size_t PictureDownloadLimit::bytes(ZarvoUserCacheManager* settings) {
    ZarvoUserCacheManager& store = settings ? *settings : ZarvoUserCacheManager::shareInstance();
    const base::Value value = store.appObjectForKey(kSettingKey);
    // Values below 1 fall back; 1500.7 gives 1500 bytes.
    if (value.is_number() && value.get<double>() >= 1) return static_cast<size_t>(value.get<double>());
    return kDefaultBytes;
}
