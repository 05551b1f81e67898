// What the application hands the IM manager: its application and pictures
// on the screens, and the message-type registry its storage rule asks.
#include "app/platform/ImManagerSetup.h"

#include "app/platform/AppSettings.h"
#include "app/platform/ZarvoImApplication.h"
#include "app/registry/Zarvo.h"
#include "app/registry/ZarvoMessageManager.h"
#include "im/payloads/MessageTypes.h"
#include "im/platform/QtImGraphics.h"
#include "im/model/Message.h"
#include "qtsupport/ScreenTest.h"
#include "store/DeploymentAddresses.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"
#include "support/TestImManager.h"
#include "service/ServiceAccounts.h"
#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/facade/XmppEventType.h"

#include "base/MainQueue.h"

namespace {

using base::Value;

// The JSON extension information of a red packet; the tests expect it, not the fallback text, as
// the stored Content.
constexpr const char* kRedPacketJson = R"({"typestr":"恭喜发财","type":"红包","url":"http://pay.example/p?id=7"})";
// The fallback text sent in the msg field next to the JSON; seeing it as stored Content would mean
// the storage rule ignored the registry.
constexpr const char* kRedPacketText = "【红包】请升级最新版本客户端查看红包~";


// Builds a ClassInfo whose factory only makes a QObject named after the class, so a registry can
// be given a cell class without a real view; each factory captures its own copy of the name.
ClassPtr setupCellClass(const std::string& name, ClassPtr superclass) {
    return std::make_shared<ClassInfo>(name, std::move(superclass), [name] {
        auto* object = new QObject;
        object->setObjectName(QString::fromStdString(name));
        return object;
    });
}

// Screen-test fixture that also runs a local HTTP service for the IM manager and keeps its files
// in a temporary home.
class ImManagerSetupTest : public qttest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Fails the test at once if the service cannot start, since every later call addresses it.
        ASSERT_TRUE(service_.start());
    }
    void TearDown() override {
        // Closes the shared database only when one was opened, so the next test opens its own file
        // in a fresh home.
        if (auto db = IMDataManager::shareInstance()) db->closeDataBase();
        service_.stop();
        ScreenTest::TearDown();
    }

    // Declared before service_, so it is built first and destroyed last.
    TempHome home_;
    StandInService service_;
};

TEST_F(ImManagerSetupTest, TheManagerWorksWithTheScreensAndTheProcesssRegistry) {
    // With no argument, dependencies() uses the process-wide message manager, which the third
    // expectation checks by address.
    const KX_IMManager::Dependencies deps = ImManagerSetup::dependencies();
    EXPECT_TRUE(std::dynamic_pointer_cast<ZarvoImApplication>(deps.application));
    EXPECT_TRUE(std::dynamic_pointer_cast<QtImGraphics>(deps.graphics));
    EXPECT_EQ(deps.messageTypes.get(), &ZarvoMessageManager::shareInstance());
}

TEST_F(ImManagerSetupTest, TheServiceAddressesAndTheCookieDomainAreTheDeployments) {
    // Before any setting is written, the usage collector is the built-in default.
    EXPECT_EQ(ImManagerSetup::dependencies().addresses.usageCollector, ImServiceAddresses::defaults().usageCollector);
    // Settings written after that change what the next dependencies() call returns, so the
    // addresses are read at each call, not kept from the first.
    AppSettings::setString(AppSettings::kCookieDomainKey, ".app.localhost");
    AppSettings::setString(DeploymentAddresses::kUsageLog, service_.url("/log"));
    AppSettings::setString(DeploymentAddresses::kClientConfig, service_.url("/config"));
    const ImServiceAddresses addresses = ImManagerSetup::dependencies().addresses;
    EXPECT_EQ(addresses.usageCollector, service_.url("/log"));
    EXPECT_EQ(addresses.clientConfigService, service_.url("/config"));
    // Keys left unset keep their defaults; only the two written addresses change.
    EXPECT_EQ(addresses.versionService, ImServiceAddresses::defaults().versionService);
    EXPECT_EQ(addresses.webCookieDomain, ".app.localhost");
    // Until its own key is set, the advert service is the navigation manager's default.
    EXPECT_EQ(AppSettings::advertService(), KX_NavConfigManager::defaultAdvertServiceUrl());
    AppSettings::setString(AppSettings::kAdvertServiceKey, service_.url("/zarvo_advert.php"));
    EXPECT_EQ(AppSettings::advertService(), service_.url("/zarvo_advert.php"));
}

// A type with a registered cell keeps its extension information as the
// stored content; any other type keeps its text.
TEST_F(ImManagerSetupTest, TheStorageRuleAsksTheApplicationsRegistry) {
    // A local registry, so the cell class registered here never reaches the shared one that other
    // tests use.
    ZarvoMessageManager registry;
    // The cell's superclass carries the base cell name; registering it under type 32 makes that
    // type count as having a cell class.
    registry.registerMsgCellClass(
        setupCellClass("SetupVideoCell", setupCellClass(ZarvoMessageManager::kBaseCellClassName, nullptr)), 32);
    // Passing a registry makes the dependencies use it instead of the shared manager.
    const KX_IMManager::Dependencies deps = ImManagerSetup::dependencies(&registry);
    EXPECT_TRUE(deps.messageTypes->hasCellClassForMessageType(32));
    EXPECT_FALSE(deps.messageTypes->hasCellClassForMessageType(64));

    // The IM manager is built from these dependencies; its storage rule is what consults the
    // registry.
    TestImManager im(service_, deps);
    im->saveUserInfoWithName("alice", "secret");
    im->initDB();
    // Both messages carry the same text and extension information, so only the type decides: V1
    // (type 32, registered) must store the JSON, U1 (type 64, not registered) the text.
    for (const auto& [id, type] : {std::pair{"V1", 32}, std::pair{"U1", 64}}) {
        Message message;
        message.setMessageId(id);
        message.messageType = type;
        message.message = "the text";
        message.extendInformation = R"({"FileUrl":"v.mp4"})";
        message.from = "bob@localhost";
        im->saveMsg(message, "bob@localhost");
    }
    auto db = IMDataManager::shareInstance();
    EXPECT_EQ(db->getMsgsByMsgId("V1")["Content"], R"({"FileUrl":"v.mp4"})");
    EXPECT_EQ(db->getMsgsByMsgId("U1")["Content"], "the text");
}

// Received from a peer and stored by the IM manager the program sets up:
// the content is the JSON, not the fallback text.
TEST_F(ImManagerSetupTest, AReceivedRedPacketKeepsItsJsonOnTheStartUpsRegistry) {
    // Fills the shared registry as start-up does; the red packet keeps its JSON only if its type
    // is known there.
    Zarvo::shareInstance().initConfiguration();
    TestImManager im(service_, ImManagerSetup::dependencies());
    im.signedInAs("alice", "K-1");
    im->initDB();
    // Delivers a chat message from bob through the XMPP event registry, with the fallback text in
    // msg and the JSON in extendInfo.
    im->xmpp()->registry().raise(
        XmppEventChatMsg,
        XmppEventPayload{Value{{"fromId", "bob"}, {"domain", "localhost"}, {"msg", kRedPacketText},
                               {"stamp", 1700000000.0}, {"direction", 1}, {"msgId", "RP-1"}, {"payformType", 0},
                               {"msgType", kMessageTypeRedPacket}, {"extendInfo", kRedPacketJson},
                               {"autoReply", "false"}, {"chatId", ""}},
                         nullptr});
    // A lambda so each check queries the database again instead of reusing one result.
    const auto stored = [] { return IMDataManager::shareInstance()->getMsgsByMsgId("RP-1"); };
    // Storing happens on the main queue, so the queue runs until the row exists or runUntil stops
    // waiting.
    base::MainQueue::shared()->runUntil([&] { return stored().is_object(); }, 10);
    // Stops the test before the row is indexed when nothing was stored.
    ASSERT_TRUE(stored().is_object());
    EXPECT_EQ(stored()["Content"], kRedPacketJson);
    EXPECT_EQ(stored()["MsgType"], kMessageTypeRedPacket);
}

// Fetched as history after login and imported in bulk.
TEST_F(ImManagerSetupTest, AnImportedRedPacketKeepsItsJsonOnTheStartUpsRegistry) {
    Zarvo::shareInstance().initConfiguration();
    TestImManager im(service_, ImManagerSetup::dependencies());
    ServiceAccounts accounts(service_);
    // The service's history for alice holds one red packet from bob, 600 seconds before the
    // timestamp used above, with the fallback text and the JSON.
    accounts.setUser("alice", Value{{"history", Value::array({ServiceAccounts::chatItem(
                                                   "bob@localhost", "alice@localhost", "RP-2", kRedPacketText,
                                                   1700000000.0 - 600, kMessageTypeRedPacket, true,
                                                   kRedPacketJson)})}});
    im.signedInAs("alice", "K-1");
    im->initDB();
    // The row is read straight after this call, so the test expects the bulk import to be done
    // when it returns.
    im->updateOfflineMessagesV2();
    const Value stored = IMDataManager::shareInstance()->getMsgsByMsgId("RP-2");
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["Content"], kRedPacketJson);
    // Runs work still queued by the import before teardown closes the database.
    base::MainQueue::shared()->drain();
}

}  // namespace
