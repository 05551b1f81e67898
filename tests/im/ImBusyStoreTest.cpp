// Another reader of the user's store (a backup, a second tool, the user's own
// sqlite3) holds the file while a message arrives: the store waits for it,
// an incoming message is tried again, and a message is announced only once
// it is stored. One that cannot be stored is not announced.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include "store/Database.h"
#include "store/DatabaseOperator.h"

#include "xmpp/facade/XmppEventType.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

using base::Value;
namespace N = ImNotifications;

// A second connection to the file, inside a read transaction until released.
class HeldReader {
public:
    explicit HeldReader(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "begin; select count(*) from IM_Message;", nullptr, nullptr, nullptr);
    }
    ~HeldReader() {
        release();
        sqlite3_close(db_);
    }
    void release() {
        if (held_) sqlite3_exec(db_, "commit;", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = true;
};

class ImBusyStore : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        openStoreAs("alice");
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{N::kNotificationMessageUpdate});
    }
    void TearDown() override {
        log_.reset();
        ImManagerFixture::TearDown();
    }
    // Announcements of that message.
    size_t announced(const std::string& id) {
        size_t n = 0;
        for (const auto& note : log_->named(N::kNotificationMessageUpdate)) {
            n += note.userInfo["message"]["messageId"] == id;
        }
        return n;
    }
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImBusyStore, AMessageArrivingWhileAReaderHoldsTheFileIsStoredAndAnnouncedOnceItLetsGo) {
    HeldReader reader(db().dbPath());
    raise(XmppEventChatMsg, chatPayload("bob", "BUSY-1", "while you read", 1500000000));
    // The store waits: nothing stored, nothing announced meanwhile.
    NotificationLog::runUntil([] { return false; }, 1.0);
    EXPECT_EQ(announced("BUSY-1"), 0u);
    const auto released = std::chrono::steady_clock::now();
    reader.release();
    ASSERT_TRUE(waitUntil([&] { return announced("BUSY-1") == 1; })) << "announced once stored";
    EXPECT_GE(std::chrono::steady_clock::now(), released);
    settle();
    EXPECT_EQ(row("BUSY-1")["Content"], "while you read");
    EXPECT_EQ(announced("BUSY-1"), 1u);
}

TEST_F(ImBusyStore, AMessageThatCannotBeStoredIsNotAnnounced) {
    // The store gives up quickly here; a reader that holds on outlasts every
    // attempt.
    db().dbInstance()->database()->setBusyTimeout(0.1);
    {
        HeldReader reader(db().dbPath());
        raise(XmppEventChatMsg, chatPayload("bob", "BUSY-2", "lost to the reader", 1500000000));
        NotificationLog::runUntil([] { return false; }, 1.5);
    }
    settle();
    EXPECT_EQ(announced("BUSY-2"), 0u);
    EXPECT_FALSE(row("BUSY-2").is_object());
    // The next one, with the file free again, goes through.
    raise(XmppEventChatMsg, chatPayload("bob", "BUSY-3", "after", 1500000001));
    ASSERT_TRUE(waitUntil([&] { return announced("BUSY-3") == 1; }));
    EXPECT_TRUE(row("BUSY-3").is_object());
    db().dbInstance()->database()->setBusyTimeout(Database::kBusyTimeout);
}

}  // namespace
