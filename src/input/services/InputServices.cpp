/*
 * Holds optional overrides for four services in one static struct. Each getter returns the
 * override when one is set and otherwise the service's shared instance, so a null setting falls
 * back. The three managers are raw, non-owning pointers, while the IM manager is held as a
 * shared_ptr, so its slot keeps the object alive.
 */
#include "input/services/InputServices.h"

#include "im/manager/KX_IMManager.h"
#include "input/emotion/EmotionManager.h"
#include "input/history/HistoryMsgManager.h"
#include "input/stickers/CollectionFaceManager.h"

namespace {

struct InputServiceSlots {
    EmotionManager* emotions = nullptr;
    CollectionFaceManager* stickers = nullptr;
    HistoryMsgManager* history = nullptr;
    // A shared_ptr, unlike the other slots, so an installed manager lives at least as long as the
    // slot.
    std::shared_ptr<KX_IMManager> imManager;
};

InputServiceSlots& inputServiceSlots()
{
    static InputServiceSlots current;
    return current;
}

}  // namespace

EmotionManager& InputServices::emotions()
{
    auto* set = inputServiceSlots().emotions;
    // Checked on every call, so setting null restores the shared instance immediately.
    return set ? *set : EmotionManager::shareInstance();
}

void InputServices::setEmotions(EmotionManager* manager) { inputServiceSlots().emotions = manager; }

CollectionFaceManager& InputServices::stickers()
{
    auto* set = inputServiceSlots().stickers;
    return set ? *set : CollectionFaceManager::shareInstance();
}

void InputServices::setStickers(CollectionFaceManager* manager) { inputServiceSlots().stickers = manager; }

HistoryMsgManager& InputServices::history()
{
    auto* set = inputServiceSlots().history;
    return set ? *set : HistoryMsgManager::shareInstance();
}

void InputServices::setHistory(HistoryMsgManager* manager) { inputServiceSlots().history = manager; }

std::shared_ptr<KX_IMManager> InputServices::imManager()
{
    auto set = inputServiceSlots().imManager;
    return set ? set : KX_IMManager::sharedInstance();
}

void InputServices::setImManager(std::shared_ptr<KX_IMManager> manager)
{
    inputServiceSlots().imManager = std::move(manager);
}

// Assigning a fresh struct clears all four slots at once and drops the reference to an installed
// IM manager.
void InputServices::reset() { inputServiceSlots() = InputServiceSlots{}; }
