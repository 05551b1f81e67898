/*
 * Keeps chat session items in most-recent-first order, with a map for lookup and a linked list of
 * pointers to the map's keys for order. putItem moves an existing item's node to the front or
 * inserts a new one there; items() copies the list out under the mutex.
 */
#include "xmpp/peers/ChatSessionManager.h"

ChatSessionManager& ChatSessionManager::sharedInstance() {
    static ChatSessionManager* instance = new ChatSessionManager();
    return *instance;
}

void ChatSessionManager::putItem(const std::string& item) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = userSessionDic_.find(item);
    if (it != userSessionDic_.end()) {
        userSessionList_.moveNodeToFront(it->second);
        return;
    }
    // Inserted first with a null node so the list can point at the key stored inside the map,
    // whose address stays valid while the entry exists.
    it = userSessionDic_.emplace(item, nullptr).first;
    it->second = userSessionList_.pushFront(&it->first);
}

std::vector<std::string> ChatSessionManager::items() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const std::string* item : userSessionList_.allObjects())
        out.push_back(*item);
    return out;
}
