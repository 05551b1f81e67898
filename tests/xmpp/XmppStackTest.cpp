/*
 * Unit tests of XmppStack that need no server: its static helpers (device names, login-failure
 * parsing), resource naming on each connect call, module defaults, behaviour when a connect cannot
 * start, and the three static initialisers. The fixture builds a stack on a VirtualClock and sets
 * user, domain, platform and app version. The connect calls here never reach a peer, because
 * either the host or the port is left unset. FailureCounter and notification observers catch the
 * failure reports a closed stream produces.
 */
#include "xmpp/engine/XmppStack.h"

#include "EventLog.h"
#include "RecordingStackDelegate.h"

#include "base/NotificationCenter.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/utsname.h>

namespace {

using base::XmlElement;

// Counts the stream's send-failure reports.
class FailureCounter : public XMPPStreamDelegate {
public:
    // Gets one line per presence the stream reports as unsent, in the form "presence " followed by
    // its show text.
    EventLog log;
    void xmppStreamDidFailToSendPresence(XMPPStream&, const base::XmlElementPtr& p, const std::string&) override {
        log.add("presence " + p->childText("show"));
    }
};

class XmppStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stack runs on the virtual clock, so time moves only when a test sets or advances it.
        stack_ = XmppStack::create(clock_);
        stack_->setUserId("alice");
        stack_->setDomain("example.com");
        stack_->setPlatform("IOS");
        stack_->setAppVersion("2.3.1");
    }

    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    std::shared_ptr<XmppStack> stack_;
};

TEST(DeviceNameTest, ModelCodesMapByTheTable) {
    struct Case {
        const char* model;
        const char* platform;
        const char* name;
    };
    // Simulator codes give ios_sim on IOS, and the platform match ignores case. On MAC, x86_64
    // becomes "mac_" plus the version taken from the third argument. Known codes map through the
    // table, and unknown codes come back unchanged.
    const Case cases[] = {
        {"x86_64", "IOS", "ios_sim"},
        {"i386", "ios", "ios_sim"},
        {"x86_64", "MAC", "mac_6.1.0"},
        {"iPhone3,1", "IOS", "iPhone_4_(A1332)"},
        {"iPhone3,2", "IOS", "iPhone_4_(A1332)"},
        {"iPhone3,3", "IOS", "iPhone_4_(A1349)"},
        {"iPhone8,2", "IOS", "iPhone_6s_Plus_(A1634/A1687/A1690/A1699)"},
        {"iPod5,1", "IOS", "iPod_Touch_5G_(A1421/A1509)"},
        {"iPad2,4", "IOS", "iPad_2_(A1395+New Chip)"},
        {"iPad4,6", "IOS", "iPad_Mini_2G_(A1491)"},
        {"iPhone9,1", "IOS", "iPhone9,1"},
        {"aarch64", "IOS", "aarch64"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmppStack::deviceNameForModel(c.model, c.platform, "Linux 6.1.0"), c.name) << c.model;
    }
    // The version is cut from free-form text: "Version 10.9（Build 13A603)" gives 10.9, just as
    // "Linux 6.1.0" gave 6.1.0.
    EXPECT_EQ(XmppStack::deviceNameForModel("x86_64", "MAC", "Version 10.9（Build 13A603)"), "mac_10.9");
}

TEST_F(XmppStackTest, DeviceNameComesFromTheMachineCode) {
    utsname info{};
    ASSERT_EQ(uname(&info), 0);
    // getMachine feeds uname's machine field through the same mapping, with platform IOS and an
    // empty version.
    EXPECT_EQ(stack_->getMachine(), XmppStack::deviceNameForModel(info.machine, "IOS", ""));
}

TEST_F(XmppStackTest, EveryConnectMakesANewResource) {
    stack_->setHostName("127.0.0.1");
    stack_->setPort(0);  // not set: no connection is tried
    XMPPError error{77, "untouched"};
    // With port 0 the call returns false and leaves the caller's error untouched (code 77 stays),
    // yet the JID below has already been rebuilt.
    EXPECT_FALSE(stack_->connectWithTimeout(10, &error));
    EXPECT_EQ(error.code, 77);

    const XMPPJID first = stack_->innerStream()->myJID();
    EXPECT_EQ(first.user(), "alice");
    EXPECT_EQ(first.domain(), "example.com");
    // Resource shape: V[app version]_P[platform]_D[device name]_ID[32 uppercase hex digits]. The
    // captured device part must equal getMachine().
    const std::regex shape(R"(V\[2\.3\.1\]_P\[IOS\]_D\[([^\]]+)\]_ID\[[0-9A-F]{32}\])");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first.resource(), m, shape)) << first.resource();
    EXPECT_EQ(m[1].str(), stack_->getMachine());
    stack_->getXmppQueue()->sync([] {});  // the module takes its target on its queue
    EXPECT_EQ(stack_->reconnector()->reachabilityTarget(), "127.0.0.1");
    EXPECT_TRUE(stack_->reconnector()->autoReconnect());

    stack_->connectWithTimeout(10, &error);
    // A second call makes a new resource, since the ID part is generated again.
    EXPECT_NE(stack_->innerStream()->myJID().resource(), first.resource());
}

TEST_F(XmppStackTest, WithoutHostNoConnectAndUnknownVersion) {
    stack_->setAppVersion("");
    stack_->setPort(5222);
    EXPECT_FALSE(stack_->connectWithTimeout(10, nullptr));
    // An empty app version is written as "unknow" in the resource prefix.
    EXPECT_EQ(stack_->innerStream()->myJID().resource().rfind("V[unknow]_P[IOS]_D[", 0), 0u);
    EXPECT_TRUE(stack_->innerStream()->isDisconnected());
}

TEST_F(XmppStackTest, BeginTimeIsTakenAtEveryConnectCall) {
    clock_->set(1800000000.5);
    stack_->connectWithTimeout(10, nullptr);
    // beginTime is read from the virtual clock at the call, even with no host set.
    EXPECT_DOUBLE_EQ(stack_->beginTime(), 1800000000.5);
}

TEST_F(XmppStackTest, ModulesRunWithTheSessionsNumbers) {
    // Module defaults: ping every 180 with a 10 timeout, reconnection on and aimed at the default
    // host, no compression, StartTLS off, MA type 2, and a queue named xmppRunningQueue.
    EXPECT_DOUBLE_EQ(stack_->autoPing()->pingInterval(), 180.0);
    EXPECT_DOUBLE_EQ(stack_->autoPing()->pingTimeout(), 10.0);
    EXPECT_TRUE(stack_->reconnector()->autoReconnect());
    EXPECT_EQ(stack_->reconnector()->reachabilityTarget(), XmppStack::defaultReachabilityHost());
    EXPECT_EQ(stack_->compression()->compressionState(), XMPPCompression::None);
    EXPECT_FALSE(stack_->startTLS());
    EXPECT_EQ(stack_->getMaType(), 2);
    EXPECT_EQ(stack_->getXmppQueue()->name(), "xmppRunningQueue");
}

TEST(LoginFailureTest, CodeAndMessageFromTheFailureElement) {
    struct Case {
        const char* xml;
        const char* code;
        const char* message;
    };
    // The code is the attribute text, empty when absent. The message follows the last of text or
    // out_of_date, and falls back to a fixed text when neither is present.
    const Case cases[] = {
        {"<failure code='403'><text>bad password</text><out_of_date/></failure>", "403", "out_of_date"},
        {"<failure code='403'><out_of_date/><text>bad password</text></failure>", "403", "bad password"},
        {"<failure code='12'/>", "12", "帐号或密码错误！"},
        {"<failure><not-authorized/></failure>", "", "帐号或密码错误！"},
        {"<failure><not-authorized/><text>locked</text></failure>", "", "locked"},
    };
    for (const auto& c : cases) {
        auto [code, message] = XmppStack::loginFailureCodeAndMessage(XmlElement::parse(c.xml));
        EXPECT_EQ(code, c.code) << c.xml;
        EXPECT_EQ(message, c.message) << c.xml;
    }
}

TEST_F(XmppStackTest, PresencesOnAClosedStreamReturnAtOnce) {
    FailureCounter counter;
    stack_->innerStream()->addDelegate(&counter, stack_->getXmppQueue());
    // On the virtual clock a wait that did not return at once would never end.
    stack_->goAway();
    stack_->goDnd();
    stack_->goChat();  // not authenticated: nothing at all
    stack_->goXa();
    // Three reports are awaited, then the queue is drained so a late fourth report would still
    // show in the comparison.
    EXPECT_TRUE(counter.log.waitFor([](const auto& l) { return l.size() == 3; }));
    stack_->getXmppQueue()->sync([] {});
    EXPECT_EQ(counter.log.lines(), (std::vector<std::string>{"presence away", "presence dnd", "presence xa"}));
    stack_->innerStream()->removeDelegate(&counter);
}

TEST_F(XmppStackTest, MessageThatCannotBeWrittenIsAnnounced) {
    EventLog log;
    auto& center = base::NotificationCenter::defaultCenter();
    auto token = center.addObserver(XmppStack::kSendMessageFailedNotification, [&](const base::Notification& n) {
        // The "?" default would appear only if the key were missing; the expected "|error" shows a
        // message without a body id still reports an empty messageId.
        log.add(n.object.value("messageId", "?") + "|" + (n.object.contains("error") ? "error" : "-"));
    });
    auto withId = XmlElement::parse("<message to='bob@example.com'><body id='m-1' msgType='1'>hi</body></message>");
    auto withoutId = XmlElement::parse("<message to='bob@example.com'><body>hi</body></message>");
    stack_->innerStream()->sendElement(withId);
    stack_->innerStream()->sendElement(withoutId);
    EXPECT_TRUE(log.waitFor([](const auto& l) { return l.size() == 2; }));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"m-1|error", "|error"}));
    center.removeObserver(token);
}

TEST_F(XmppStackTest, LogoutSwitchesAutomaticReconnectionOff) {
    stack_->logout();
    EXPECT_FALSE(stack_->reconnector()->autoReconnect());
    stack_->setHostName("127.0.0.1");
    // No host is needed for this call to turn automatic reconnection back on.
    stack_->connectWithTimeout(10, nullptr);  // an explicit login re-arms it
    EXPECT_TRUE(stack_->reconnector()->autoReconnect());
}

TEST(XmppStackInitTest, InitialisersWithoutModules) {
    auto clock = std::make_shared<base::VirtualClock>();
    auto byPassword = XmppStack::initWithUserIdAndPassword("carol", "pw", clock);
    // The password initialiser uses the default domain and resource "local", and creates neither
    // reconnector nor compression.
    EXPECT_EQ(byPassword->innerStream()->myJID().full(), "carol@" + XmppStack::defaultDomain() + "/local");
    EXPECT_EQ(byPassword->password(), "pw");
    EXPECT_FALSE(byPassword->reconnector());
    EXPECT_FALSE(byPassword->compression());

    auto byUri = XmppStack::initWithUserUri("dave@example.org/desk", clock);
    // The URI initialiser takes the full JID as given and has no auto-ping module.
    EXPECT_EQ(byUri->innerStream()->myJID().full(), "dave@example.org/desk");
    EXPECT_FALSE(byUri->autoPing());

    auto byDomain = XmppStack::initWithUserIdAndDomain("erin", "example.net", clock);
    // The domain initialiser gives a bare JID with no resource and does create a reconnector.
    EXPECT_EQ(byDomain->innerStream()->myJID().full(), "erin@example.net");
    EXPECT_EQ(byDomain->domain(), "example.net");
    EXPECT_TRUE(byDomain->reconnector());
}

}  // namespace
