#pragma once
#include "xmpp/peers/CKLinkedList.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The session list in most-recently-used order: putting an item moves it to
// the front, or puts a new one there.
class ChatSessionManager {
public:
    static ChatSessionManager& sharedInstance();

    ChatSessionManager() = default;
    ChatSessionManager(const ChatSessionManager&) = delete;
    ChatSessionManager& operator=(const ChatSessionManager&) = delete;

    void putItem(const std::string& item);
    // The items, most recent first.
    std::vector<std::string> items() const;

private:
    mutable std::mutex mutex_;
    // The list holds the map's own keys, whose addresses stay put.
    CKLinkedList<const std::string> userSessionList_;
    std::map<std::string, LNode<const std::string>*> userSessionDic_;
};
