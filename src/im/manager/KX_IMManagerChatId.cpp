// The customer-service chat id of each customer, kept across launches.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"

using base::Value;

// Chat ids are keyed by the user part of the jid, so jids that share a user part share one entry.
// An empty chat id or jid is ignored.
void KX_IMManager::saveChatId(const std::string& chatId, const std::string& jid) {
    if (chatId.empty() || jid.empty()) return;
    const std::string user = ImPayload::userPart(jid);
    Value table;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = chatIdInfoDic_.find(user);
        // An id equal to the one already cached returns early, so the user cache is not rewritten.
        if (it != chatIdInfoDic_.end() && *it == Value(chatId)) return;
        chatIdInfoDic_[user] = chatId;
        // The whole table is copied under the lock and stored after the lock is released, so
        // storeUserCache never runs while cacheMutex_ is held.
        table = chatIdInfoDic_;
    }
    storeUserCache(ImSettingsKeys::kChatIdInfoDic, table);
}

std::optional<std::string> KX_IMManager::getChatIdByUserId(const std::string& jid) const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    auto it = chatIdInfoDic_.find(ImPayload::userPart(jid));
    // A stored value that is not a string gives nullopt, the same as a missing user.
    if (it == chatIdInfoDic_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
