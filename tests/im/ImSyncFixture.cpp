/*
 * Builds on ImManagerFixture by pointing the shared clock at the fixture's clock and creating
 * per-user service data; TearDown drops both and restores a system clock. signIn saves alice's
 * credentials, raises the remote-key event and drains every queue. The remaining helpers filter
 * recorded request paths, build the two query strings and insert messages straight into the store.
 */
#include "ImSyncFixture.h"

#include "im/manager/KX_IMManager.h"

#include "base/Clock.h"
#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/SystemClock.h"

#include "xmpp/facade/XmppEventType.h"

#include <algorithm>

using base::Value;

void ImSyncFixture::SetUp() {
    ImManagerFixture::SetUp();
    // Code that reads base::Clock sees the fixture's virtual time from here on.
    base::Clock::setShared(clock_);
    accounts_ = std::make_unique<ServiceAccounts>(service_);
}

void ImSyncFixture::TearDown() {
    ImManagerFixture::TearDown();
    accounts_.reset();
    // Later tests start again from a system clock.
    base::Clock::setShared(std::make_shared<base::SystemClock>());
}

void ImSyncFixture::settleAll() {
    // Several rounds let work that one queue posts to another run in a later round; the last
    // settle() handles what the final round posted.
    for (int round = 0; round < 3; ++round) {
        settle();
        for (const char* label : {KX_IMManager::kLoadUserStateQueue, KX_IMManager::kLoadHistoryQueue}) {
            // An empty sync waits for the tasks already on that queue, and queues the manager has
            // not created are skipped.
            if (auto queue = manager_->queueNamed(label)) queue->sync([] {});
        }
        base::GlobalQueue::shared()->sync([] {});
    }
    settle();
}

void ImSyncFixture::signIn(const std::string& key) {
    manager_->saveUserInfoWithName("alice", "secret");
    raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", key}, {"SystemTime", now()}});
    settleAll();
}

// Parses without throwing, so a body that isn't JSON does not abort the test.
Value ImSyncFixture::json(const RecordedRequest& request) { return Value::parse(request.body, nullptr, false); }

std::vector<std::string> ImSyncFixture::paths(const std::vector<std::string>& except) const {
    std::vector<std::string> out;
    for (const auto& r : service_.requests()) {
        if (std::find(except.begin(), except.end(), r.path) == except.end()) out.push_back(r.path);
    }
    return out;
}

std::string ImSyncFixture::serverQuery(const std::string& key) const {
    return "server=" + domain_ + "&c=zarvo&u=alice&k=" + key + "&p=iphone&v=1.0.7";
}

std::string ImSyncFixture::platformQuery(const std::string& key) const {
    return "u=alice&k=" + key + "&platform=iphone&version=1.0.7";
}

void ImSyncFixture::storeMessage(const std::string& id, const std::string& peer, int64_t date, int state,
                                 int direction) {
    // Direction 1 is a received message from peer to the own jid; any other value is stored as
    // sent from the own jid to peer.
    db().insertMessageWihtMsgId(id, peer, direction == 1 ? peer : ownJid(), direction == 1 ? ownJid() : peer,
                                "text " + id, 1, 1, state, direction, date, 0);
}
