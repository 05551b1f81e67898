#pragma once
#include "NotificationLog.h"

#include "HeadlessGraphics.h"

#include "im/manager/KX_IMManager.h"
#include "im/platform/HeadlessApplication.h"
#include "im/platform/MessageTypeSet.h"

#include "service/StandInService.h"
#include "support/TempHome.h"

#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppImManager.h"

#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A manager of its own on a fresh temporary home: the stand-in service plays
// every HTTP address, the application is headless (with the two sound
// resources), its pictures are headless ones, and the clock is virtual
// unless a test asks for the real one.
// The XMPP facade is a fresh one that is not connected until a test logs in.
class ImManagerFixture : public ::testing::Test {
protected:
    struct Options {
        bool virtualClock = true;
        std::string domain = "localhost";
        std::string xmppHost = "127.0.0.1";
        int xmppPort = 5222;
    };

    void SetUp() override { start(Options{}); }
    void TearDown() override { stop(); }

    void start(const Options& options);
    void stop();
    // A new manager with the same collaborators, as after a restart of the
    // process (the store stays open).
    void restartManager();

    // Stores the account and opens its store, as a login does.
    void openStoreAs(const std::string& user = "alice", const std::string& password = "secret");
    // Raises an XMPP event as the facade does (delivered on the main queue).
    void raise(int32_t event, base::Value payload);
    // Runs the manager's serial queues and the main queue until all are idle.
    void settle();
    static bool waitUntil(const std::function<bool()>& pred, double seconds = 10) {
        return NotificationLog::runUntil(pred, seconds);
    }

    IMDataManager& db() { return *IMDataManager::shareInstance(); }
    // A stored message row by id, or null.
    base::Value row(const std::string& msgId) { return db().getMsgsByMsgId(msgId); }
    // The conversation row as written: {"XmppId", "UserId", "LastMessageId",
    // "LastUpdateTime", "ChatType"}, or null.
    base::Value sessionRow(const std::string& jid);
    std::string ownJid() const { return "alice@" + domain_; }
    double now() const { return clock_->now(); }

    // The payload of a one-to-one event as the XMPP layer builds it.
    base::Value chatPayload(const std::string& fromUser, const std::string& msgId, const std::string& text,
                            double stamp, int msgType = 1) const;

    TempHome home_;
    StandInService service_;
    std::shared_ptr<base::VirtualClock> virtualClock_;
    base::ClockPtr clock_;
    std::shared_ptr<HeadlessApplication> app_;
    // The manager's pictures: sizes and tags only (a test sets it to null
    // before SetUp for the manager's own Qt picture code).
    std::shared_ptr<ImGraphics> graphics_ = std::make_shared<HeadlessGraphics>();
    std::shared_ptr<MessageTypeSet> types_ = std::make_shared<MessageTypeSet>();
    std::shared_ptr<XmppImManager> facade_;
    std::unique_ptr<KX_NavConfigManager> nav_;
    std::shared_ptr<KX_IMManager> manager_;
    KX_IMManager::Dependencies deps_;
    std::string domain_;
};

// The settings store the manager under test reads and writes.
inline ZarvoUserCacheManager& settings() { return ZarvoUserCacheManager::shareInstance(); }
