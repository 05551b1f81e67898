// Unread counts: per conversation (counted in the store, cached), the
// application badge (the total), marking conversations read (with the read
// receipts and read marks on the way), and the explore tab's news.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/IMDataManager.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

using base::Value;

// --- counting

void KX_IMManager::updateNotReadCountCacheByJid(const std::string& jid) {
    countUnreadOf(jid);
    announceUnreadCountOf(jid);
}

int64_t KX_IMManager::countUnreadOf(const std::string& jid) {
    auto db = store();
    const int64_t count = db ? db->getNotReaderMsgCountByJid(jid, Message::kRead, Message::kIncoming) : 0;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    notReadMsgByGroupDic_[jid] = count;
    return count;
}

void KX_IMManager::announceUnreadCountOf(const std::string& jid) {
    onMain(guarded([jid](KX_IMManager& self) {
        self.updateAppNotReaderCount();
        base::NotificationCenter::defaultCenter().post(ImNotifications::kMsgNotReadCountChange, jid);
    }));
}

int64_t KX_IMManager::getNotReadMsgCountByJid(const std::optional<std::string>& jid) {
    if (!jid) return 0;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        auto it = notReadMsgByGroupDic_.find(*jid);
        if (it != notReadMsgByGroupDic_.end() && it->is_number()) return it->get<int64_t>();
    }
    auto db = store();
    const int64_t count = db ? db->getNotReaderMsgCountByJid(*jid, Message::kRead, Message::kIncoming) : 0;
    std::lock_guard<std::mutex> lock(cacheMutex_);
    notReadMsgByGroupDic_[*jid] = count;
    return count;
}

Value KX_IMManager::getNotReadMsg() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return notReadMsgByGroupDic_;
}

void KX_IMManager::updateAppNotReaderCount() {
    // One count waiting to start serves every request made meanwhile.
    if (badgeCountQueued_.exchange(true)) return;
    base::GlobalQueue::shared()->async(guarded([](KX_IMManager& self) {
        self.badgeCountQueued_.store(false);
        const int64_t count = self.getAppNotReaderCount();
        self.onMain(self.guarded([count](KX_IMManager& m) { m.application_->setApplicationIconBadgeNumber(count); }));
    }));
}

int64_t KX_IMManager::getAppNotReaderCount() {
    auto db = store();
    return db ? db->getNotReaderMsgCountByDidReadState(Message::kRead, Message::kIncoming) : 0;
}

// --- the explore tab

std::string KX_IMManager::thirdpartKeywithValue(int64_t t) {
    const std::string k = base::Digest::md5Hex(remoteKey() + std::to_string(t), true);
    return base::Base64::encode("u=" + getLastUserName().value_or("") + "&k=" + k);
}

int32_t KX_IMManager::getExploreNotReaderCount() {
    const int64_t t = static_cast<int32_t>(clock_->now());
    const std::string root = serviceAddresses().operationsService;
    const std::string url = ImServiceAddresses::join(root, "ops/opsapp/role/count") + "?" +
                            ImHttp::query({{"c", thirdpartKeywithValue(t)},
                                           {"p", "iphone"},
                                           {"v", appVersion_},
                                           {"t", std::to_string(t)}});
    base::HttpRequest request = ImHttp::get(url);
    request.headers = {{"Content-type", "application/x-www-form-urlencoded;"}};
    auto reply = ImHttp::jsonObjectReply(http_->send(request));
    if (!reply) return 0;
    auto data = reply->find("data");
    if (data == reply->end() || !data->is_object()) return 0;
    auto news = data->find("hasUnread");
    return news != data->end() && news->is_boolean() && news->get<bool>() ? 1 : 0;
}

// --- marking read

void KX_IMManager::clearNotReadMsgByJid(const std::string& jid) {
    if (jid.empty()) return;
    Value table;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        notReadMsgDic_.erase(jid);
        table = notReadMsgDic_;
    }
    storeUserCache(ImSettingsKeys::kNotReadMsgCount, table);
    auto db = store();
    const Value rows = db ? db->getNotReadMsgListForUserId(jid) : Value();
    if (!rows.is_array() || rows.empty()) return;
    std::vector<MessagePtr> messages;
    for (const auto& row : rows) messages.push_back(messageFromStoreRow(row));
    sendWhereItMayWait([messages, jid](KX_IMManager& self) {
        self.sendReadStateWithMessagesIdArray(messages, jid);
        self.onMain(self.guarded([jid](KX_IMManager& m) {
            m.updateAppNotReaderCount();
            m.updateNotReadCountCacheByJid(jid);
        }));
    });
}

void KX_IMManager::clearNotReadMsgByGroupId(const std::string& groupJid) {
    removeAtMeByJid(groupJid);
    auto markUpTo = [groupJid](KX_IMManager& self, std::vector<MessagePtr> page) {
        if (page.empty() || !page.back()) return;
        const int64_t date = page.back()->messageDate;
        self.sendWhereItMayWait(
            [date, groupJid](KX_IMManager& m) { m.sendReadstateWithGroupLastMessageTime(date, groupJid); });
    };
    std::weak_ptr<KX_IMManager> weak = weak_from_this();
    auto completion = [weak, markUpTo](std::vector<MessagePtr> page) {
        if (auto self = weak.lock()) markUpTo(*self, std::move(page));
    };
    if (hooks_.getMsgListByUserId) {
        hooks_.getMsgListByUserId(groupJid, 1, 0, completion);
    } else {
        auto db = store();
        const Value rows = db ? db->getMgsListBySessionIdWithLimitWihtOffset(groupJid, 1, 0) : Value();
        std::vector<MessagePtr> page;
        if (rows.is_array()) {
            for (const auto& row : rows) page.push_back(messageFromStoreRow(row));
        }
        onMain([completion, page] { completion(page); });
    }
    onMain(guarded([groupJid](KX_IMManager& self) {
        self.updateAppNotReaderCount();
        self.updateNotReadCountCacheByJid(groupJid);
    }));
}

void KX_IMManager::clearSystemMsgNotReadWithJid(const std::string& jid) {
    auto db = store();
    if (db) db->updateSystemMsgState(Message::kRead, jid);
    const int64_t count = db ? db->getNotReaderMsgCountByJid(jid, Message::kRead, Message::kIncoming) : 0;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        notReadMsgByGroupDic_[jid] = count;
    }
    updateAppNotReaderCount();
    base::NotificationCenter::defaultCenter().post(ImNotifications::kMsgNotReadCountChange, jid);
}

void KX_IMManager::clearAllNoRead() {
    const int64_t seconds = correctedNow();
    const bool onMainQueue = base::MainQueue::isMainThread();
    sendWhereItMayWait([seconds, onMainQueue](KX_IMManager& self) {
        if (!self.xmpp_->sendClearAllMsgStateByReadMarkT(seconds * 1000)) return;
        if (auto db = self.store()) db->updateAllMsgWithMsgState(Message::kRead, Message::kIncoming, seconds);
        {
            std::lock_guard<std::mutex> lock(self.cacheMutex_);
            self.notReadMsgByGroupDic_ = Value::object();
        }
        self.updateAppNotReaderCount();
        auto announce = [] {
            auto& center = base::NotificationCenter::defaultCenter();
            center.post(ImNotifications::kMsgNotReadCountChange);
            center.post(ImNotifications::kNotificationSessionListUpdate);
        };
        if (onMainQueue) {
            self.onMain(announce);
        } else {
            announce();
        }
    });
}
