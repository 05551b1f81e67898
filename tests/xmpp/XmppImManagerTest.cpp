// The facade's own state: settings, kept credentials, isLogin and the
// events of the session reports.
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"
#include "xmpp/engine/XmppStack.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// Records only events 200 to 203 and 10. drained runs the main queue and hands back what arrived,
// so each check sees only the deliveries since the last call.
class Facade : public ::testing::Test {
protected:
    void SetUp() override {
        base::MainQueue::shared()->drain();
        facade = XmppImManager::create();
        // The engine behind the facade, read back to see what the facade passed on.
        stack = facade->xmppStack();
        auto target = std::make_shared<int>(0);
        for (int32_t e : {200, 201, 202, 203, 10}) {
            facade->addTarget(target,
                              {"record:", [this, e](const XmppEventPayload& p) { events.push_back({e, p.value}); }},
                              e);
        }
    }
    void TearDown() override { base::MainQueue::shared()->drain(); }

    std::vector<std::pair<int32_t, base::Value>> drained() {
        base::MainQueue::shared()->drain();
        auto out = events;
        events.clear();
        return out;
    }

    std::shared_ptr<XmppImManager> facade;
    std::shared_ptr<XmppStack> stack;
    std::vector<std::pair<int32_t, base::Value>> events;
};

// Settings are held in the facade and copied to the stack at login. The product type is the
// exception and is passed on at once.
TEST_F(Facade, LoginCopiesTheSettingsAndBecomesTheDelegate) {
    facade->setHostName("127.0.0.1");
    facade->setDomain("im.test");
    facade->setPort(0);  // no connection is attempted without a port
    facade->setAppVersion("2.0");
    facade->setPlatform("IOS");
    facade->setProductType(1);
    EXPECT_EQ(stack->productType(), 1);  // at once
    EXPECT_TRUE(stack->hostName().empty());  // only at login

    facade->loginwithName(std::string("alice"), std::string("pw"));
    EXPECT_EQ(stack->hostName(), "127.0.0.1");
    EXPECT_EQ(stack->domain(), "im.test");
    EXPECT_EQ(stack->appVersion(), "2.0");
    EXPECT_EQ(stack->platform(), "IOS");
    EXPECT_EQ(stack->userId(), "alice");
    EXPECT_EQ(stack->password(), "pw");
    // The facade is both stack delegates, compared as the same object through each base class.
    EXPECT_EQ(stack->delegate().get(), static_cast<XmppStackDelegate*>(facade.get()));
    EXPECT_EQ(stack->chatRoomDelegate().get(), static_cast<XmppChatRoomDelegate*>(facade.get()));
}

// The facade's setting goes to the inner stream at once. It is written to the stack again at
// login, overriding the false set directly on the stack.
TEST_F(Facade, UnencryptedLoginIsOffUntilTheServerSettingAllowsIt) {
    EXPECT_FALSE(facade->allowUnencryptedLogin());
    EXPECT_FALSE(stack->innerStream()->allowUnencryptedLogin());
    facade->setAllowUnencryptedLogin(true);
    EXPECT_TRUE(facade->allowUnencryptedLogin());
    EXPECT_TRUE(stack->innerStream()->allowUnencryptedLogin());  // at once
    stack->setAllowUnencryptedLogin(false);
    facade->loginwithName(std::string("alice"), std::string("pw"));
    EXPECT_TRUE(stack->allowUnencryptedLogin());  // and again at login
    facade->setAllowUnencryptedLogin(false);
    EXPECT_FALSE(stack->allowUnencryptedLogin());
}

// A login without a password still sets the stack's user, with an empty password, but keeps the
// earlier pair. relogin restores that pair.
TEST_F(Facade, AMissingPasswordKeepsTheEarlierPairForRelogin) {
    facade->loginwithName(std::string("alice"), std::string("pw"));
    facade->loginwithName(std::string("bob"), std::nullopt);
    EXPECT_EQ(stack->userId(), "bob");
    EXPECT_EQ(stack->password(), "");
    facade->relogin();
    EXPECT_EQ(stack->userId(), "alice");
    EXPECT_EQ(stack->password(), "pw");

    // After clearing, relogin has no pair to use. The stack keeps what was set directly, and
    // forgelogin is false.
    facade->clearThePwdUserName();
    stack->setUserId("untouched");
    facade->relogin();
    EXPECT_FALSE(facade->forgelogin());
    EXPECT_EQ(stack->userId(), "untouched");
}

// Event 200 is raised only when isLogin changes, so the second loginComplate adds nothing.
TEST_F(Facade, LoginCompleteRaises200OnlyOnAChange) {
    facade->loginComplate();
    facade->loginComplate();
    EXPECT_TRUE(facade->isLogin());
    auto out = drained();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, XmppEventLoginComplate);

    // A failure report raises 201 with errCode and errMsg but does not clear isLogin.
    facade->loginFaildWithErrCode("", "out_of_date");
    EXPECT_TRUE(facade->isLogin());  // a failure report leaves it
    out = drained();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, 201);
    EXPECT_EQ(out[0].second, base::Value::parse(R"({"errCode":"","errMsg":"out_of_date"})"));

    // Once onDisconnect clears the flag, a new loginComplate raises 200 again.
    facade->onDisconnect();
    EXPECT_FALSE(facade->isLogin());
    facade->loginComplate();
    EXPECT_EQ(drained().size(), 1u);
}

TEST_F(Facade, RegistrationReports) {
    // registerSuccess sets the login and clears the stack's register flag. registerFaild clears
    // the login and raises 203 with a null payload; the error text is not passed on.
    stack->setIsRegister(true);
    facade->registerSuccess();
    EXPECT_TRUE(facade->isLogin());
    EXPECT_FALSE(stack->isRegister());
    facade->registerFaild("<error/>");
    EXPECT_FALSE(facade->isLogin());
    auto out = drained();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].first, 202);
    EXPECT_EQ(out[1].first, 203);
    EXPECT_TRUE(out[1].second.is_null());
}

TEST_F(Facade, DisconnectWhileLoggedOutRaisesTheNetworkFailure) {
    // While logged out, a disconnect is reported as login failure 201 with a fixed errMsg.
    facade->disconnect();
    auto out = drained();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, 201);
    EXPECT_EQ(out[0].second["errMsg"], "网络断开,登录失败。");
}

TEST_F(Facade, ConnectionNoticesAndTheSilentEvent) {
    std::vector<std::string> names;
    auto& center = base::NotificationCenter::defaultCenter();
    auto t1 = center.addObserver("ONXMPPConnecting", [&](const base::Notification& n) { names.push_back(n.name); });
    auto t2 = center.addObserver("ONXMPPDisconnected", [&](const base::Notification& n) { names.push_back(n.name); });
    // The observers are removed before the check, so both notifications were delivered during
    // these two calls.
    facade->beginToConnect();
    facade->disconnectedEvent();
    center.removeObserver(t1);
    center.removeObserver(t2);
    EXPECT_EQ(names, (std::vector<std::string>{"ONXMPPConnecting", "ONXMPPDisconnected"}));
    // The engine's connected report is not answered: event 10 stays silent.
    facade->connected();
    EXPECT_TRUE(drained().empty());
    // No session list exists without a login.
    EXPECT_EQ(facade->chatSessionList(), nullptr);
}

}  // namespace
