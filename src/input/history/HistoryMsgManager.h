#pragma once
#include <mutex>
#include <string>
#include <vector>

class ZarvoUserCacheManager;

// The last 30 texts the user sent, newest first, across every chat and
// account on the device: the application-scope setting "kMsgHistoryKey".
class HistoryMsgManager {
public:
    static constexpr const char* kMsgHistoryKey = "kMsgHistoryKey";
    static constexpr size_t kLimit = 30;

    static HistoryMsgManager& shareInstance();
    // Null: the shared settings store.
    explicit HistoryMsgManager(ZarvoUserCacheManager* settings = nullptr);

    // Puts a sent text first, dropping the oldest beyond 30.
    void saveMsgText(const std::string& text);
    // The stored list; empty when nothing is stored.
    std::vector<std::string> getMsgHistoryList();

private:
    ZarvoUserCacheManager& settings_;
    std::mutex mutex_;
};
