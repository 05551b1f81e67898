// A logout while the first sync still runs ends that sync: the next login
// is a full one again, with its store opened and its login announced.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"

#include "xmpp/facade/XmppEventType.h"

#include <future>

namespace {

using base::Value;
namespace N = ImNotifications;

class ImSyncSession : public ImSyncFixture {};

TEST_F(ImSyncSession, ALogoutDuringTheFirstSyncLeavesTheNextLoginAFullOne) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> entered{false};
    manager_->hooks().updateOfflineMessages = [&entered, released] {
        entered = true;
        released.wait();
    };
    NotificationLog log({N::kNotificationLoginState, N::kAppWorkStateChange});
    manager_->saveUserInfoWithName("alice", "secret");
    raise(XmppEventRemoteKeyAndSystemTime, Value{{"RemoteKey", "K-1"}, {"SystemTime", now()}});
    ASSERT_TRUE(waitUntil([&] { return entered.load() && manager_->isLogin(); }));

    manager_->quitLogin();
    release.set_value();
    settleAll();
    EXPECT_FALSE(manager_->isBackgroupLogin());
    EXPECT_FALSE(manager_->isLogin());
    EXPECT_NE(manager_->appWorkState(), KX_IMManager::kReady);

    manager_->hooks().updateOfflineMessages = nullptr;
    log.clear();
    signIn("K-2");
    EXPECT_TRUE(IMDataManager::shareInstance());
    EXPECT_EQ(log.count(N::kNotificationLoginState), 1u);
    EXPECT_TRUE(manager_->isBackgroupLogin());
    EXPECT_EQ(manager_->appWorkState(), KX_IMManager::kReady);
}

}  // namespace
