// The page loader of the chat screens: pages from the store, the top-up of
// a short page and the first fill of an empty one from the service's
// history, and a completion that runs exactly once on the main queue.
#include "ImSyncFixture.h"

#include "service/ServicePaths.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <limits>

namespace {

using base::Value;
namespace P = ServicePaths;

// Collects one page's completion: how many times it ran, whether every run was on the main thread,
// and the message ids in the order given.
struct Page {
    int calls = 0;
    bool onMain = true;
    std::vector<std::string> ids;
};

// The ids without those of the time rows.
std::vector<std::string> messagesOnly(const std::vector<std::string>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids) {
        // rfind at position 0 is a prefix test, so only ids starting with "Time Zoriz " are
        // dropped and time rows cannot disturb the order checks.
        if (id.rfind("Time Zoriz ", 0) != 0) out.push_back(id);
    }
    return out;
}

class ImPaging : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        signIn();
        service_.clearRequests();
    }
    // One page; waits for its completion, then for the work it queued.
    // `onAWorker` reads it in place from a task of the global queue.
    std::shared_ptr<Page> page(const std::string& conversation, int limit, int offset, bool onAWorker = false) {
        auto result = std::make_shared<Page>();
        // The completion holds the shared Page, so a late call still lands on live data. onMain
        // starts true and is only ever ANDed, so a single call off the main thread turns it false
        // for good.
        KX_IMManager::PageCompletion completion = [result](std::vector<MessagePtr> messages) {
            ++result->calls;
            result->onMain = result->onMain && base::MainQueue::isMainThread();
            for (const auto& m : messages) result->ids.push_back(m->messageId());
        };
        if (onAWorker) {
            // The worker path calls the read entry point from a global queue task, to show that a
            // read started off the main thread still answers on it.
            base::GlobalQueue::shared()->async([manager = manager_, conversation, limit, offset, completion] {
                manager->readMsgListByUserId(conversation, limit, offset, completion);
            });
        } else {
            manager_->getMsgListByUserId(conversation, limit, offset, completion);
        }
        // A timeout only records a failure; the page is still returned. settleAll then lets any
        // top-up or fill the page queued finish before the caller counts requests.
        EXPECT_TRUE(waitUntil([&] { return result->calls > 0; }));
        settleAll();
        return result;
    }
    // 35 stored messages of bob, one a minute: "s0" (oldest) to "s34".
    void store35() {
        // Dates run from base_ to base_ + 2040 in steps of 60, so s0 is the oldest, at exactly
        // base_.
        for (int i = 0; i < 35; ++i) storeMessage("s" + std::to_string(i), jid("bob"), base_ + 60 * i, 16);
    }
    int64_t base_ = 1699990000;
};

TEST_F(ImPaging, AConversationPagesThroughTheStoreAndTopsUpFromTheService) {
    store35();
    // Older history on the service.
    Value history = Value::array();
    // h1 is 60 s older than s0 and h30 is 1800 s older, so the service history lies wholly before
    // everything stored.
    for (int i = 1; i <= 30; ++i) {
        history.push_back(ServiceAccounts::chatItem(jid("bob"), ownJid(), "h" + std::to_string(i), "older",
                                                    static_cast<double>(base_ - 60 * i)));
    }
    accounts_->setUser("alice", Value{{"history", history}});

    auto first = page(jid("bob"), 20, 0);
    EXPECT_EQ(first->ids.size(), 20u);
    // Offset 0 is the newest end: 35 stored minus 20 leaves s15 to s34, oldest first. A full page
    // needs no request.
    EXPECT_EQ(first->ids.front(), "s15");
    EXPECT_EQ(first->ids.back(), "s34");
    EXPECT_EQ(service_.requestCount(P::kGetMsgs), 0u);

    // A short page comes from the store at once; the top-up follows.
    auto second = page(jid("bob"), 20, 20);
    // Offset 20 leaves only s0 to s14, and this short page is answered from the store without
    // waiting for the service.
    EXPECT_EQ(second->ids.size(), 15u);
    EXPECT_EQ(second->ids.front(), "s0");
    auto asked = requestsTo(P::kGetMsgs);
    ASSERT_EQ(asked.size(), 1u);
    // The top-up asks for 20 messages older than s0's time base_, so h1 to h20 are imported and
    // h21 is not.
    EXPECT_EQ(asked[0].rawQuery, serverQuery());
    EXPECT_EQ(json(asked[0]), (Value{{"from", "bob"}, {"from_host", domain_}, {"to", "alice"}, {"to_host", domain_},
                                     {"timestamp", base_}, {"limitnum", 20}, {"diretcion", "0"}}));
    // What it imported reaches the screen with later reads.
    EXPECT_FALSE(row("h1").is_null());
    EXPECT_FALSE(row("h20").is_null());
    EXPECT_TRUE(row("h21").is_null());
    // A count taken after the import is past every stored row. Used as an offset, it makes the
    // next page empty and forces a first fill.
    const int stored = static_cast<int>(manager_->getMgsListByUserId(jid("bob")).size());
    // Offset 35 skips the 35 s-messages and reaches the imported history; time rows are stripped
    // before looking for h1.
    auto third = page(jid("bob"), 20, 35);
    const auto older = messagesOnly(third->ids);
    EXPECT_NE(std::find(older.begin(), older.end(), "h1"), older.end());

    // Beyond everything stored: the first fill asks from 3 s before the
    // oldest message and answers with what it imported.
    auto beyond = page(jid("bob"), 20, stored);
    asked = requestsTo(P::kGetMsgs);
    ASSERT_EQ(asked.size(), 2u);
    // The oldest stored message is now h20 at base_ - 1200. The fill therefore asks from
    // 1699990000 - 1200 - 3 = 1699988797 and gets h21 to h30, delivered oldest first.
    EXPECT_EQ(json(asked[1])["timestamp"], base_ - 60 * 20 - 3);
    EXPECT_EQ(messagesOnly(beyond->ids),
              (std::vector<std::string>{"h30", "h29", "h28", "h27", "h26", "h25", "h24", "h23", "h22", "h21"}));
    // Every page, the short one whose top-up ran later included, had its completion run once and
    // on the main thread.
    for (const auto& p : {first, second, third, beyond}) {
        EXPECT_EQ(p->calls, 1);
        EXPECT_TRUE(p->onMain);
    }
}

TEST_F(ImPaging, APageReadOnAWorkerIsAnsweredOnTheMainQueueAsAQueuedOne) {
    store35();
    // The cases are a full page, a short page at offset 30 with only s0 to s4 left, and an offset
    // of 40, which is past all 35 stored.
    for (const auto& [limit, offset] : std::vector<std::pair<int, int>>{{20, 0}, {10, 30}, {20, 40}}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + ", offset " + std::to_string(offset));
        auto queued = page(jid("bob"), limit, offset);
        auto inPlace = page(jid("bob"), limit, offset, true);
        EXPECT_EQ(inPlace->calls, 1);
        EXPECT_TRUE(inPlace->onMain);
        EXPECT_EQ(inPlace->ids, queued->ids);
    }
}

TEST_F(ImPaging, AnEmptyPageHearsBackOnceWhateverTheServiceDoes) {
    // The replies are a server error, a success with no data and a body that is not JSON. "nobody"
    // has nothing stored, so each reply answers a first fill.
    const std::pair<const char*, StandInResponse> replies[] = {
        {"failure", StandInResponse::json("{}", 500)},
        {"nothing", StandInResponse::json(R"({"ret":true,"data":[]})")},
        {"not JSON", StandInResponse::json("<x/>")},
    };
    for (const auto& [name, reply] : replies) {
        service_.setResponse("POST", P::kGetMsgs, reply);
        auto result = page(jid("nobody"), 20, 0);
        // Whatever the reply, the completion runs exactly once and carries no messages.
        EXPECT_EQ(result->calls, 1) << name;
        EXPECT_TRUE(result->ids.empty()) << name;
    }
}

// One case of the group first fill: the optional time of a single stored message, the page limit,
// and the limitnum and timestamp strings the request must carry.
struct GroupFill {
    const char* name;
    std::optional<int64_t> oldestStored;
    int limit;
    std::string limitnum;
    std::string timestamp;  // empty: the device's time minus 3
};

// Lets gtest print a case by its name.
void PrintTo(const GroupFill& c, std::ostream* os) { *os << c.name; }

class ImGroupPaging : public ImPaging, public ::testing::WithParamInterface<GroupFill> {};

TEST_P(ImGroupPaging, AnEmptyGroupPageAsksTheServiceFromItsOldestMessage) {
    const GroupFill& c = GetParam();
    const std::string group = room("g1");
    if (c.oldestStored) {
        db().insertMessageWihtMsgId(std::string("kept"), group, std::string("bob"), std::nullopt,
                                    std::string("kept"), 1, 1, 16, 1, *c.oldestStored, 1);
    }
    accounts_->setUser("alice", Value{{"rooms", {{group, {{"readMark", 0}, {"messages", Value::array({
        ServiceAccounts::groupItem("bob", "g-a", "a", 1),
        ServiceAccounts::groupItem("bob", "g-b", "b", 2),
    })}}}}}});
    // With one message stored, offset 1 lies past it; with none, offset 0 is already past the end.
    // Either way the page is empty and a fill is asked for.
    auto result = page(group, c.limit, c.oldestStored ? 1 : 0);
    auto asked = requestsTo(P::kGetMucMsg);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rawQuery, platformQuery());
    // Worked: an oldest message at 1000 gives "997", and one at 3 gives "0". With nothing stored,
    // the request takes the device time minus 3.
    const std::string timestamp = c.timestamp.empty() ? std::to_string(static_cast<int64_t>(now()) - 3) : c.timestamp;
    EXPECT_EQ(json(asked[0]), (Value{{"muc_name", "g1"}, {"domain", domain_}, {"timestamp", timestamp},
                                     {"limitnum", c.limitnum}, {"type", "1"}, {"u", "alice"}, {"direction", "0"}}));
    EXPECT_EQ(result->calls, 1);
}

// The OldestBelow3 case expects limitnum "20" and the largest int64 as its timestamp, unlike the
// other three.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImGroupPaging,
    ::testing::Values(GroupFill{"NothingStored", std::nullopt, 15, "15", ""},
                      GroupFill{"OldestAt1000", 1000, 15, "15", "997"},
                      GroupFill{"OldestAt3", 3, 15, "15", "0"},
                      GroupFill{"OldestBelow3", 2, 15, "20", std::to_string(std::numeric_limits<int64_t>::max())}),
    [](const ::testing::TestParamInfo<GroupFill>& info) { return std::string(info.param.name); });

}  // namespace
