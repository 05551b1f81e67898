// The stand-in's history answers with what prosody routed, read from the
// file the service module appends to: a one-to-one message in the history of
// both users (unread for the one it went to), a group message in the room's
// history; "since" counts inclusively; a line still being written waits; a
// routed message stays unread in the read-state answer until the receiver's
// read mark covers it.
#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"
#include "service/StandInService.h"
#include "support/TempHome.h"

#include "base/HttpClient.h"
#include "base/Value.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using base::Value;
namespace P = ServicePaths;

// Each test gets a fresh service and an empty routed file in a temporary home, and the accounts
// follow that file for the rest of the test.
class RoutedHistory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.start());
        path_ = home_.path() + "/routed.jsonl";
        // The file exists and is empty before followRoutedHistory starts reading it, so every test
        // begins with no history.
        std::ofstream(path_).flush();
        accounts_ = std::make_unique<ServiceAccounts>(service_);
        accounts_->followRoutedHistory(path_);
    }
    // No newline is added, so a test can write half a line and finish it later.
    void append(const std::string& text) {
        std::ofstream out(path_, std::ios::app);
        out << text;
    }
    static std::string chat(const std::string& from, const std::string& to, const std::string& id,
                            const std::string& stamp) {
        const std::string xml = "<message type='chat' from='" + from + "@localhost/r' to='" + to +
                                "@localhost'><body msgType='1' id='" + id + "'>hi</body><stime xmlns='jabber:stime:delay' "
                                "stamp='" + stamp + "'/></message>";
        // Each routed line is one JSON object: sender, receiver and their hosts, with the message
        // XML in "B". The stamp inside the XML gives the message time.
        return Value{{"F", from}, {"FH", "localhost"}, {"T", to}, {"TH", "localhost"}, {"B", xml}}.dump() + "\n";
    }
    Value post(const std::string& path, const std::string& user, const Value& body) {
        // The user goes in the query string as well as in the body.
        const auto reply = base::HttpClient::shared().postJson(service_.url(path) + "?u=" + user, body, 10);
        return Value::parse(reply.body, nullptr, false);
    }
    std::vector<std::string> historyIds(const std::string& user, int64_t since, std::vector<Value>* items = nullptr) {
        std::vector<std::string> ids;
        const Value reply = post(P::kGetHistory, user, Value{{"User", user}, {"Time", since}});
        for (const auto& item : reply["data"]) {
            const std::string b = item.value("B", "");
            // The id is cut out of the single-quoted id attribute of the stored XML.
            const auto at = b.find("id='") + 4;
            ids.push_back(b.substr(at, b.find('\'', at) - at));
            if (items) items->push_back(item);
        }
        return ids;
    }

    void readMark(const std::string& user, const std::string& type, const Value& body) {
        // Type "1" marks listed ids as read. Type "0" marks everything up to time T, in
        // milliseconds. The mark is appended to the same routed file.
        append(Value{{"readmark", type}, {"U", user}, {"UH", "localhost"}, {"B", body.dump()}}.dump() + "\n");
    }
    std::vector<std::string> stillUnread(const std::string& user, const std::vector<std::string>& asked) {
        Value ids = Value::array();
        for (const auto& id : asked) ids.push_back(id);
        // The read-state request asks which of the given ids are still unread for this user. The
        // reply's "data" lists them.
        const Value reply =
            post(P::kReadState, user, Value::array({Value{{"get_unread", "true"}, {"msg_ids", ids}}}));
        std::vector<std::string> unread;
        for (const auto& id : reply["data"]) unread.push_back(id.get<std::string>());
        return unread;
    }

    TempHome home_;
    StandInService service_;
    std::unique_ptr<ServiceAccounts> accounts_;
    std::string path_;
};

TEST_F(RoutedHistory, AOneToOneMessageIsInTheHistoryOfBothUsers) {
    append(chat("bob", "alice", "R1", "20231114T22:13:20"));  // 1700000000
    append(chat("alice", "bob", "R2", "20231114T22:13:21"));
    std::vector<Value> items;
    EXPECT_EQ(historyIds("alice", 1700000000, &items), (std::vector<std::string>{"R1", "R2"}));
    // value("R", 1) defaults to 1, so a 0 means the item has "R" and it marks the message unread
    // for its receiver. The sender's own message has no "R".
    EXPECT_EQ(items[0].value("R", 1), 0) << "unread for alice";
    EXPECT_FALSE(items[1].contains("R")) << "her own";
    EXPECT_EQ(historyIds("bob", 1700000000), (std::vector<std::string>{"R1", "R2"}));
    // "since" counts inclusively.
    EXPECT_EQ(historyIds("alice", 1700000001), (std::vector<std::string>{"R2"}));
    // A user in neither message gets no history.
    EXPECT_TRUE(historyIds("carol", 0).empty());

    // A line still being written is read once it is whole.
    const std::string next = chat("bob", "alice", "R3", "20231114T22:13:22");
    // The first 40 bytes have no newline, so the unfinished line is not read. Once the rest is
    // appended it is read, as the next check shows.
    append(next.substr(0, 40));
    EXPECT_EQ(historyIds("alice", 1700000002), std::vector<std::string>{});
    append(next.substr(40));
    EXPECT_EQ(historyIds("alice", 1700000002), std::vector<std::string>{"R3"});
}

TEST_F(RoutedHistory, ARoutedMessageIsUnreadForItsReceiverUntilHerReadMarkCoversIt) {
    append(chat("bob", "alice", "U1", "20231114T22:13:20"));  // 1700000000
    append(chat("bob", "alice", "U2", "20231114T22:13:30"));
    append(chat("bob", "alice", "U3", "20231114T22:13:40"));  // 1700000020
    append(chat("alice", "bob", "A1", "20231114T22:13:50"));
    const std::vector<std::string> all{"U1", "U2", "U3", "A1"};
    // Only messages sent to a user count as unread for that user, so each sees the other's
    // messages.
    EXPECT_EQ(stillUnread("alice", all), (std::vector<std::string>{"U1", "U2", "U3"}));
    EXPECT_EQ(stillUnread("bob", all), std::vector<std::string>{"A1"});

    // Read by id, then everything up to a time; another user's mark reads
    // nothing of alice's.
    readMark("alice", "1", Value::array({Value{{"id", "U2"}}}));
    EXPECT_EQ(stillUnread("alice", all), (std::vector<std::string>{"U1", "U3"}));
    // This mark covers every message by time, but it belongs to the sender, so the receiver's
    // unread list does not change.
    readMark("bob", "0", Value{{"T", int64_t{1700000100000}}});
    EXPECT_EQ(stillUnread("alice", all), (std::vector<std::string>{"U1", "U3"}));
    // 1700000015000 ms is 1700000015 s. That covers U1 (…000) and U2 (…010), which is already
    // read, but not U3 (…020).
    readMark("alice", "0", Value{{"T", int64_t{1700000015000}}});
    EXPECT_EQ(stillUnread("alice", all), std::vector<std::string>{"U3"});
}

TEST_F(RoutedHistory, AGroupMessageIsInTheRoomsHistory) {
    const std::string xml = "<message type='groupchat' to='team@conference.localhost'><body msgType='1' id='G1'>all"
                            "</body><stime xmlns='jabber:stime:delay' stamp='20231114T22:13:20'/></message>";
    // A room line has the room JID, the sender's nick in "N" and the XML in "B".
    append(Value{{"room", "team@conference.localhost"}, {"N", "bob"}, {"B", xml}}.dump() + "\n");
    const Value reply = post(P::kGetMucHistory, "alice",
                             Value::array({Value{{"M", "team"}, {"D", "localhost"}, {"T", "1700000000"}},
                                           Value{{"M", "other"}, {"D", "localhost"}, {"T", "0"}}}));
    // The room "other" has no messages and no entry in the reply, so only "team" is listed.
    ASSERT_EQ(reply["data"].size(), 1u);
    EXPECT_EQ(reply["data"][0]["ID"], "team");
    ASSERT_EQ(reply["data"][0]["Msg"].size(), 1u);
    EXPECT_EQ(reply["data"][0]["Msg"][0]["N"], "bob");
    const Value later = post(P::kGetMucHistory, "alice",
                             Value::array({Value{{"M", "team"}, {"D", "localhost"}, {"T", "1700000001"}}}));
    // G1 is at 1700000000, so asking from 1700000001 leaves the room's message list empty.
    EXPECT_TRUE(later["data"][0]["Msg"].empty());
}

}  // namespace
