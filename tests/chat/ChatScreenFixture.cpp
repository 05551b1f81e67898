#include "ChatScreenFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/platform/ImManagerSetup.h"
#include "app/registry/ClassCatalog.h"
#include "app/registry/Zarvo.h"
#include "app/seams/PlaceholderScreen.h"
#include "chat/ChatLayer.h"
#include "chat/base/TextCellClass.h"
#include "chat/location/platform/LocationSettings.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/ImChatVC.h"
#include "general/categories/TextSizeMeasurer.h"
#include "general/markup/ImManagerSessionFacts.h"
#include "general/markup/MarkupServices.h"
#include "im/manager/KX_IMManager.h"
#include "input/audio/AudioOutput.h"
#include "service/FixtureSet.h"
#include "service/ServicePaths.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/facade/XmppEventType.h"

#include "base/BackgroundWork.h"
#include "base/MainQueue.h"
#include "base/SystemClock.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <ctime>

namespace chattest {

using base::Value;

// One shared target object serves all 41 registrations, one for each event number from 200 to 240.
// Each callback appends the event number with the payload's value under the mutex, because waitFor
// and count read the same list.
ChatPeer::ChatPeer(const ProsodyServer& server, const std::string& user, const std::string& password)
    : jid(user + "@" + server.domain()) {
    auto target = std::make_shared<int>(0);
    for (int32_t e = 200; e <= 240; ++e) {
        facade->addTarget(target,
                          {"record:",
                           [this, e](const XmppEventPayload& p) {
                               std::lock_guard<std::mutex> lock(mutex_);
                               events_.push_back({e, p.value});
                           }},
                          e);
    }
    // Connects to loopback on the server's port and domain and trusts its CA file. Login finishes
    // later; bob() waits for the login-complete event.
    facade->setHostName("127.0.0.1");
    facade->setPort(server.port());
    facade->setDomain(server.domain());
    facade->setAppVersion("1.0");
    facade->setPlatform("IOS");
    facade->setLoginType(1);
    facade->xmppStack()->innerStream()->setTrustedCAFile(server.caFile());
    facade->loginwithName(user, password);
}

// The recording lambdas capture this, so the main queue is drained after logging out, while the
// peer still exists.
ChatPeer::~ChatPeer() {
    facade->quitLogin();
    base::MainQueue::shared()->drain();
}

// Takes the earliest recorded match and erases it, so a second call needs a new event. For
// example, with [(210,a),(205,b),(210,c)], waitFor(210) returns a and leaves b and c. It returns
// nullopt if no match arrives within seconds.
std::optional<Value> ChatPeer::waitFor(int32_t event, double seconds) {
    std::optional<Value> found;
    waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = events_.begin(); it != events_.end(); ++it) {
                if (it->first == event) {
                    found = it->second;
                    events_.erase(it);
                    return true;
                }
            }
            return false;
        },
        seconds);
    return found;
}

// Does not consume: it counts only events still in the list, so the number drops after a waitFor
// takes one.
size_t ChatPeer::count(int32_t event) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [e, payload] : events_) n += e == event;
    return n;
}

// Uses the same JPEG quality, 85, as the pictures the tests build.
std::string jpegOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// The screens settle before every check, and done runs at least once even when seconds is 0.
// Between checks, qWait(5) keeps the event loop running. With a done that always returns false and
// seconds=2, this simply runs the program for just over 2000 ms and returns false.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        qttest::ScreenDriver::settle();
        if (done()) return true;
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(5);
    }
}

void ChatScreenTest::SetUp() {
    ScreenTest::SetUp();
    // GTEST_SKIP only leaves this function, so subclasses check IsSkipped before doing their own
    // setup.
    if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
    home_ = std::make_unique<TempHome>();
    ASSERT_TRUE(service_.start());
    // Nothing reaches past loopback, whatever asks for the server list first.
    ZarvoUserCacheManager::shareInstance().setAppObject(service_.url("/nav"), KX_NavConfigManager::kNavUrlKey);
    std::string error;
    ASSERT_TRUE(FixtureSet::load(service_, FixtureSet::defaultFolder(), &error)) << error;
    accounts_ = std::make_unique<ServiceAccounts>(service_);
    files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
    files_->install();
    ASSERT_TRUE(map_.loadPlaces({}, &error)) << error;
    map_.install();
    service_.setResponse("GET", "/advert", StandInResponse::json(R"({"version":1})"));
    KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(service_.url("/advert"));

    // The module loaded from the source tree holds one key per user; the red-packet test expects
    // alice's key, K-alice, in its URL.
    ProsodyServer::Options options;
    options.extraModules = {"zarvo_service"};
    options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
    options.extraGlobalConfig = "zarvo_remote_keys = { alice = \"K-alice\", bob = \"K-bob\" }\n";
    prosody_ = std::make_unique<ProsodyServer>(options);
    ASSERT_TRUE(prosody_->addUser("alice", "pa-ss")) << prosody_->error();
    ASSERT_TRUE(prosody_->addUser("bob", "pb-ss")) << prosody_->error();
    ASSERT_TRUE(prosody_->start()) << prosody_->error() << prosody_->logTail();

    // The process's manager as the program sets it up, on the real clock and
    // the stand-in's addresses.
    KX_IMManager::Dependencies deps = ImManagerSetup::dependencies();
    deps.clock = std::make_shared<base::SystemClock>();
    deps.appVersion = "1.0.7";
    ImServiceAddresses addresses = ImServiceAddresses::defaults();
    addresses.clientConfigService = service_.url(ServicePaths::kClientConfigService);
    addresses.clientIpService = service_.url(ServicePaths::kClientIpService);
    addresses.versionService = service_.url(ServicePaths::kVersionService);
    addresses.usageCollector = service_.url(ServicePaths::kUsageCollector);
    addresses.devCollector = service_.url(ServicePaths::kDevCollector);
    addresses.operationsService = service_.url(ServicePaths::kOperationsService);
    addresses.smsTokenService = service_.url(ServicePaths::kSmsTokenService);
    deps.addresses = addresses;
    // A second configureShared in the same process throws logic_error. setServiceAddresses below
    // still points the existing manager at this test's servers.
    try {
        KX_IMManager::configureShared(deps);
    } catch (const std::logic_error&) {
        // Made by an earlier test of this program: pointed at this test's servers below.
    }
    Message::setTextMeasurer(std::make_shared<TextSizeMeasurer>());
    MarkupServices::setSession(std::make_shared<ImManagerSessionFacts>());
    im()->setServiceAddresses(addresses);

    // The navigation document gives the XMPP host, domain, port, and API and file roots of this
    // test's servers, served at /nav.
    const Value navigation = {
        {"version", 1},
        {"baseaddess",
         {{"xmpp", "127.0.0.1"}, {"domain", prosody_->domain()}, {"apiurl", service_.url(ServicePaths::kApiRoot)},
          {"fileurl", service_.url(ServicePaths::kFileRoot)}, {"xmppmport", std::to_string(prosody_->port())},
          {"pubkey", "pub_key_chat_release"}}}};
    service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
    ZarvoUserCacheManager::shareInstance().setAppObject(service_.url("/nav"), KX_NavConfigManager::kNavUrlKey);
    // Voices play into files here, as the setting asks (no sound device).
    ZarvoUserCacheManager::shareInstance().setAppObject(home_->path() + "/played", AudioOutputFactory::kFileSettingKey);
    LocationSettings::setString(LocationSettings::kGeocoderAddressKey, map_.geocoderAddress());
    LocationSettings::setString(LocationSettings::kNmeaLogKey,
                                std::string(ZARVO_SOURCE_DIR) + "/resources/location/walk-east.nmea");
    // The navigation config must load before the IM manager takes it up and before the shared
    // stack is given Prosody's CA file ahead of alice's login.
    ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
    im()->updateNavigationConfig();
    XmppImManager::sharedInstance()->xmppStack()->innerStream()->setTrustedCAFile(prosody_->caFile());

    // The launch's registrations, with the chat layer's classes known.
    ChatLayer::install();
    Zarvo::shareInstance().initConfiguration();

    // Bob logs in first, and bob() waits for his login, so he can receive alice's first message.
    bob();
    im()->loginWithUserName("alice", "pa-ss");
    // Alice's login is finished only when the manager reaches kReady, which can take up to 30
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return im()->appWorkState() == KX_IMManager::kReady; }, 30)) << prosody_->logTail();

    window_ = makeWindow();
    nav_ = new ZarvoNavController(new PlaceholderScreen("ChatListStandIn", QString::fromUtf8("消息")));
    window_->setRootViewController(nav_);
    driver.settle();
}

void ChatScreenTest::TearDown() {
    // Presentations still moving end before their window goes.
    driver.advance(2);
    if (prosody_) {
        // Alice logs out and bob's peer is dropped before the store closes, so neither keeps
        // writing rows into a closed database.
        im()->quitLogin();
        im()->clearLogginUser();
        bob_.reset();
        driver.settle();
        // Work the test started (uploads, receipts, rows written) ends before
        // the store closes and the servers go.
        base::BackgroundWork::waitUntilIdle(30);
        if (auto db = IMDataManager::shareInstance()) db->closeDataBase();
    }
    // Clears makers a test installed, such as userPicker or textDialog, so they do not reach the
    // next test.
    ChatCompanions::reset();
    prosody_.reset();
    service_.stop();
    files_.reset();
    ScreenTest::TearDown();
    MarkupServices::reset();
    home_.reset();
}

std::shared_ptr<KX_IMManager> ChatScreenTest::im() const { return KX_IMManager::sharedInstance(); }

// Created once per test on first use. The check is EXPECT rather than ASSERT because this returns
// a reference.
ChatPeer& ChatScreenTest::bob() {
    if (!bob_) {
        bob_ = std::make_unique<ChatPeer>(*prosody_, "bob", "pb-ss");
        EXPECT_TRUE(bob_->waitFor(XmppEventLoginComplate)) << prosody_->logTail();
    }
    return *bob_;
}

// Pushed without animation. The result of the wait is not checked, so a chat still loading is
// returned as it is.
ImChatVC* ChatScreenTest::openChat() {
    chat_ = new ImChatVC;
    chat_->setUserId(kBob);
    chat_->setName("Bob");
    chat_->setStype("Chat");
    nav_->pushViewController(chat_, false);
    driver.settle();
    waitUntil([&] { return chat_->tableView() != nullptr && !chat_->isLoadingNewestPage(); });
    return chat_;
}

void ChatScreenTest::leaveChat() {
    nav_->popViewControllerAnimated(false);
    chat_ = nullptr;
    driver.settle();
}

// Sends from bob to alice. If a chat is open, it waits for the row to appear; otherwise it waits
// for the message id to reach the store. It returns false if the send or the wait fails.
bool ChatScreenTest::bobSays(const std::string& text, const std::string& msgId, int type, const std::string& extendInfo) {
    if (!bob().facade->sendMessageWithInfo(text, extendInfo, kAlice, msgId, type, "")) return false;
    return waitUntil([&] {
        if (chat_) return rowOf(msgId) >= 0;
        auto db = IMDataManager::shareInstance();
        return db && db->getMsgsByMsgId(msgId).is_object();
    });
}

// Direction 1 stores bob→alice and 0 stores alice→bob, and empty content becomes "text of <id>".
// The last argument is 1 only for state 16: storeMessage("b1", t, 1, 16, 1, …) stores a bob→alice
// row with that flag set to 1.
void ChatScreenTest::storeMessage(const std::string& id, int64_t date, int direction, int state, int type,
                                  const std::string& content) {
    IMDataManager::shareInstance()->insertMessageWihtMsgId(id, kBob, direction == 1 ? kBob : kAlice,
                                                           direction == 1 ? kAlice : kBob,
                                                           content.empty() ? "text of " + id : content, 1, type, state,
                                                           direction, date, state == 16 ? 1 : 0);
}

// Uses the manager's corrected time, so stored dates line up with those the chat computes.
int64_t ChatScreenTest::now() const { return im()->correctedNow(); }

// Linear search of the chat's list, whose index is the table row. It returns -1 when no chat is
// open or the id is absent.
int ChatScreenTest::rowOf(const std::string& msgId) const {
    if (!chat_) return -1;
    const auto& list = chat_->messageList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->messageId() == msgId) return static_cast<int>(i);
    }
    return -1;
}

MessagePtr ChatScreenTest::rowMessage(const std::string& msgId) const {
    const int row = rowOf(msgId);
    // Returns null for an id with no row, so callers must check before dereferencing.
    return row < 0 ? nullptr : chat_->messageList()[row];
}

}  // namespace chattest
