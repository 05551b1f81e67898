#pragma once
#include <QPointer>
#include <QWidget>

#include <map>
#include <string>

// The process's emoticon keyboards, one per pack id (the favourites page
// under "kEmotionCollectionPKId"), built once and moved into whichever input
// bar is built. Never emptied; a keyboard whose pack was removed stays
// cached and is added to no panel. Filled on the main thread only; the
// cache itself is created once, guarded.
class EmotionPageCache {
public:
    EmotionPageCache() = delete;

    // Creates the cache (either the preload or the first bar does).
    static void ensureCreated();
    static bool exists();
    // The cached view of a pack, or none.
    static QWidget* view(const std::string& packId);
    static void store(const std::string& packId, QWidget* view);
    static bool contains(const QWidget* view);
    static size_t size();
    // Deletes every cached view (a test starting afresh).
    static void clear();
};
