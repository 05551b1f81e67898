// The page loader of the chat screens: one page of a conversation from the
// store, topped up from the service's history when the store runs short.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <atomic>
#include <limits>

using base::Value;

namespace {

std::vector<MessagePtr> pageMessages(const Value& rows) {
    std::vector<MessagePtr> page;
    if (!rows.is_array()) return page;
    page.reserve(rows.size());
    for (const auto& row : rows) {
        MessagePtr message = KX_IMManager::messageFromImportRow(row);
        message->nickName = message->from;
        message->replyMsgId = ImPayload::text(row, "ReplyMsgId");
        message->readTag = static_cast<int32_t>(ImPayload::integer(row, "ReadTag"));
        page.push_back(std::move(message));
    }
    return page;
}

}  // namespace

// The answer of one page request: handed to the main queue exactly once,
// with an empty page when nobody answered before it goes away (the manager
// gone, a queue shut down).
class KX_IMManager::PageAnswer {
public:
    explicit PageAnswer(KX_IMManager::PageCompletion completion) : completion_(std::move(completion)) {}
    ~PageAnswer() { answer({}); }
    void answer(std::vector<MessagePtr> page) {
        if (answered_.exchange(true) || !completion_) return;
        base::MainQueue::shared()->async(
            [completion = std::move(completion_), page = std::move(page)]() mutable { completion(std::move(page)); });
    }

private:
    KX_IMManager::PageCompletion completion_;
    std::atomic<bool> answered_{false};
};

void KX_IMManager::getMsgListByUserId(const std::string& jid, int limit, int offset, PageCompletion completion) {
    auto answer = std::make_shared<PageAnswer>(std::move(completion));
    base::GlobalQueue::shared()->async([weak = weak_from_this(), jid, limit, offset, answer] {
        if (auto self = weak.lock()) self->readPage(jid, limit, offset, answer);
    });
}

void KX_IMManager::readMsgListByUserId(const std::string& jid, int limit, int offset, PageCompletion completion) {
    readPage(jid, limit, offset, std::make_shared<PageAnswer>(std::move(completion)));
}

void KX_IMManager::readPage(const std::string& jid, int limit, int offset, const std::shared_ptr<PageAnswer>& answer) {
    auto db = store();
    const Value rows = db ? db->getMgsListBySessionIdWithLimitWihtOffset(jid, limit, offset) : Value();
    std::vector<MessagePtr> page = pageMessages(rows);
    if (!page.empty()) {
        // What the top-up imports reaches the screen with a later read.
        // It is queued before the page is answered, so whoever sees the
        // page finds it on the history queue.
        if (page.size() < static_cast<size_t>(limit))
            runOn(kLoadHistoryQueue, [jid, limit](KX_IMManager& m) { m.fetchOlderPage(jid, limit, false); });
        answer->answer(std::move(page));
        return;
    }
    runOn(kLoadHistoryQueue, [jid, limit, answer](KX_IMManager& m) {
        auto imported = m.fetchOlderPage(jid, limit, true);
        answer->answer(imported ? pageMessages(*imported) : std::vector<MessagePtr>{});
    });
}

std::optional<Value> KX_IMManager::fetchOlderPage(const std::string& jid, int limit, bool firstFill) {
    auto db = store();
    if (!db) return std::nullopt;
    const int64_t oldest = db->getMinMsgTimeStampByXmppId(jid);
    const std::vector<int> types = messageTypes_->getSupportMsgTypeList();
    if (!isGroupConversation(jid)) {
        const int64_t version = firstFill ? oldest - 3 : oldest;
        auto items = getUserChatlogWithFrom(jid, getLastJid(), version, limit, 0);
        if (!items || !items->is_array() || items->empty()) return std::nullopt;
        return db->bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypesWithDidReadState(*items, jid, types,
                                                                                         Message::kRead);
    }
    int64_t version = oldest;
    int32_t count = limit;
    if (firstFill) {
        if (oldest >= 3) {
            version = oldest - 3;
        } else {
            // Nothing stored (or a date near 0): the newest messages.
            count = 20;
            version = std::numeric_limits<int64_t>::max();
        }
    } else if (jid.find('@') == 0) {
        return std::nullopt;  // a room without a name
    }
    auto reply = getMucMsgListWihtGroupId(jid, 0, count, version);
    if (!reply || !reply->is_object() || reply->empty()) return std::nullopt;
    const Value msgs = reply->contains("Msg") && (*reply)["Msg"].is_array() ? (*reply)["Msg"] : Value::array();
    const int64_t readMark = ImPayload::integer(*reply, "Time") / 1000;
    return db->bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypesWithReadMarkTWithDidReadState(
        msgs, jid, getGroupMyNickNameByGroupId(jid), types, readMark, Message::kRead);
}
