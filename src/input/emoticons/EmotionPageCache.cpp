/*
 * Keeps one map for the whole process, from pack id to a guarded widget pointer, created lazily
 * under std::call_once. view and store create the map if needed. contains, size and clear treat a
 * missing map as empty.
 */
#include "input/emoticons/EmotionPageCache.h"

#include <memory>
#include <mutex>

namespace {

std::once_flag emotionPageCacheOnce;
std::unique_ptr<std::map<std::string, QPointer<QWidget>>> emotionPageCacheMap;

}  // namespace

void EmotionPageCache::ensureCreated()
{
    std::call_once(emotionPageCacheOnce, [] {
        emotionPageCacheMap = std::make_unique<std::map<std::string, QPointer<QWidget>>>();
    });
}

bool EmotionPageCache::exists()
{
    return emotionPageCacheMap != nullptr;
}

QWidget* EmotionPageCache::view(const std::string& packId)
{
    ensureCreated();
    auto it = emotionPageCacheMap->find(packId);
    // QPointer becomes null once its widget is deleted elsewhere, so a deleted page reads as none
    // while its key stays in the map.
    return it == emotionPageCacheMap->end() ? nullptr : it->second.data();
}

void EmotionPageCache::store(const std::string& packId, QWidget* view)
{
    ensureCreated();
    (*emotionPageCacheMap)[packId] = view;
}

bool EmotionPageCache::contains(const QWidget* view)
{
    if (!emotionPageCacheMap || !view) return false;
    for (const auto& [id, cached] : *emotionPageCacheMap) {
        if (cached.data() == view) return true;
    }
    return false;
}

size_t EmotionPageCache::size()
{
    return emotionPageCacheMap ? emotionPageCacheMap->size() : 0;
}

void EmotionPageCache::clear()
{
    if (!emotionPageCacheMap) return;
    // Deleting through the guarded pointers skips widgets that are already gone.
    for (auto& [id, cached] : *emotionPageCacheMap) delete cached.data();
    emotionPageCacheMap->clear();
}
