/*
 * Stores the recent-texts list as one array under an application-scope key of a settings store.
 * Each call reads the whole array, edits a copy and writes it back while holding the mutex, so
 * saves made through the same manager can't drop each other's entry.
 */
#include "input/history/HistoryMsgManager.h"

#include "base/Value.h"
#include "store/ZarvoUserCacheManager.h"

HistoryMsgManager& HistoryMsgManager::shareInstance()
{
    static HistoryMsgManager manager;
    return manager;
}

// The manager keeps a reference, so the store it is given must outlive it.
HistoryMsgManager::HistoryMsgManager(ZarvoUserCacheManager* settings)
    : settings_(settings ? *settings : ZarvoUserCacheManager::shareInstance())
{
}

void HistoryMsgManager::saveMsgText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    base::Value list = settings_.appObjectForKey(kMsgHistoryKey);
    // A stored value that is not an array is discarded and the list starts empty.
    if (!list.is_array()) list = base::Value::array();
    while (list.size() >= kLimit) list.erase(list.size() - 1);
    list.insert(list.begin(), text);
    settings_.setAppObject(list, kMsgHistoryKey);
}

std::vector<std::string> HistoryMsgManager::getMsgHistoryList()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    const base::Value list = settings_.appObjectForKey(kMsgHistoryKey);
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        // Elements that are not strings are skipped, so the result can hold fewer entries than the
        // stored array.
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}
