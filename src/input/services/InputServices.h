#pragma once
#include <memory>

class CollectionFaceManager;
class EmotionManager;
class HistoryMsgManager;
class KX_IMManager;

// Where the input layer's screens find the services below them: the
// process's shared ones, unless a test (or a tool) sets its own. Main
// thread; a set service must outlive the screens that use it.
class InputServices {
public:
    InputServices() = delete;

    static EmotionManager& emotions();
    static void setEmotions(EmotionManager* manager);
    static CollectionFaceManager& stickers();
    static void setStickers(CollectionFaceManager* manager);
    static HistoryMsgManager& history();
    static void setHistory(HistoryMsgManager* manager);
    static std::shared_ptr<KX_IMManager> imManager();
    static void setImManager(std::shared_ptr<KX_IMManager> manager);
    // Back to the shared services.
    static void reset();
};
