#include "chat/cells/CellTestFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "chat/cells/common/DownloadFolder.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/screens/Window.h"

#include <QElapsedTimer>
#include <QTest>

namespace celltest {

// When no id is given, ids come from a function-static counter that keeps running across tests, so
// the first default id in the process is MSG1, then MSG2. Chat type, date and both addresses are
// fixed, and from and to swap by direction: a kMine message goes from the signed-in user to kPeer.
MessagePtr makeMessage(int32_t type, int32_t direction, int32_t state, std::string body, std::string extend,
                   std::string id) {
    static int next = 0;
    auto m = std::make_shared<Message>();
    m->setMessageId(id.empty() ? "MSG" + std::to_string(++next) : id);
    m->messageType = type;
    m->messageDirection = direction;
    m->messageState = state;
    m->message = std::move(body);
    m->extendInformation = std::move(extend);
    m->chatType = 1;
    m->from = direction == Message::kMine ? "alice@localhost" : kPeer;
    m->to = direction == Message::kMine ? kPeer : "alice@localhost";
    m->messageDate = 1700000000;
    return m;
}

// The condition is checked right after each settle, so one that already holds returns true without
// waiting. The limit is in milliseconds: the default of 15 seconds gives 15000. Between checks,
// QTest::qWait runs the event loop for 10 ms so replies and timers can land.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        qttest::ScreenDriver::settle();
        if (done()) return true;
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(10);
    }
}

void CellScreenTest::SetUp() {
    ScreenTest::SetUp();
    // The home lives for the whole test: it is made first here and reset last in TearDown, after
    // the service and the manager are done with it.
    home_ = std::make_unique<TempHome>();
    auto im = KX_IMManager::sharedInstance();
    // If the service fails to start, ASSERT_TRUE returns from SetUp at once, skipping the rest,
    // sign-in included.
    ASSERT_TRUE(service_.start());
    ImServiceAddresses addresses = im->serviceAddresses();
    for (std::string* address : {&addresses.clientConfigService, &addresses.clientIpService, &addresses.versionService,
                                 &addresses.usageCollector, &addresses.devCollector, &addresses.operationsService,
                                 &addresses.smsTokenService})
        *address = service_.url("/unused");
    im->setServiceAddresses(addresses);
    files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
    files_->install();
    const base::Value navigation = {
        {"version", 1},
        {"baseaddess",
         {{"xmpp", "127.0.0.1"}, {"domain", "localhost"}, {"apiurl", service_.url(ServicePaths::kApiRoot)},
          {"fileurl", service_.url(ServicePaths::kFileRoot)}, {"xmppmport", "5222"},
          {"pubkey", "pub_key_chat_release"}}}};
    service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
    service_.setResponse("GET", "/advert", StandInResponse::json(R"({"version":1})"));
    // An empty history: a failed fetch would have the next sign-in purge the store.
    service_.setResponse("POST", std::string(ServicePaths::kApiRoot) + "/domain/get_history",
                         StandInResponse::json(R"({"ret":true,"data":[]})"));
    // The cache entry under the nav URL key tells the navigation manager where to fetch from. The
    // forced update below reads the /nav response set above, and the IM manager then takes up the
    // new config.
    ZarvoUserCacheManager::shareInstance().setAppObject(service_.url("/nav"), KX_NavConfigManager::kNavUrlKey);
    KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(service_.url("/advert"));
    ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
    im->updateNavigationConfig();
    signIn();
}

// Stores the last user id and a remote key and reports login complete. It then waits up to 30
// seconds for the manager to be kReady and for the download folder to be known; cells that read
// the store or local files need both.
void CellScreenTest::signIn() {
    auto im = KX_IMManager::sharedInstance();
    ZarvoUserCacheManager::shareInstance().setAppObject("alice", ImSettingsKeys::kLastUserId);
    im->setRemoteKey("alice-key");
    im->loginComplate();
    ASSERT_TRUE(waitUntil([&] { return im->appWorkState() == KX_IMManager::kReady && DownloadFolder::path(); }, 30))
        << "the session did not settle";
}

// Settling once between sign-out and sign-in lets the store finish closing before it is opened
// again.
void CellScreenTest::restartSession() {
    KX_IMManager::sharedInstance()->quitLogin();
    driver.settle();
    signIn();
}

void CellScreenTest::TearDown() {
    // Three settles drain work the test left queued before signing out. The file store is dropped
    // before the service stops, and the home only after the base teardown.
    for (int i = 0; i < 3; ++i) driver.settle();
    KX_IMManager::sharedInstance()->quitLogin();
    driver.settle();
    files_.reset();
    service_.stop();
    ScreenTest::TearDown();
    home_.reset();
}

// Each call makes a new window and replaces window_, which savePng later draws. Rows are set only
// after the first settle, once the screen sits in a visible window, and a second settle lays them
// out before cells are read.
CellHostScreen* CellScreenTest::showChat(std::vector<MessagePtr> rows, int32_t chatType, const QString& title) {
    window_ = makeWindow();
    auto* chat = new CellHostScreen(kPeer, chatType);
    chat->setTitle(title);
    window_->setRootViewController(new ZarvoNavController(chat));
    window_->makeKeyAndVisible();
    driver.settle();
    chat->setMessages(std::move(rows));
    driver.settle();
    return chat;
}

// Each triple becomes one object with keys U, N and D in a single array, inserted in one bulk
// call; an empty vector inserts an empty array.
void CellScreenTest::storeUsers(const std::vector<std::array<std::string, 3>>& users) {
    base::Value list = base::Value::array();
    for (const auto& u : users) list.push_back({{"U", u[0]}, {"N", u[1]}, {"D", u[2]}});
    IMDataManager::shareInstance()->bulkInsertUserInfos(list);
}

std::string CellScreenTest::serveFile(const std::string& path, const std::string& bytes) {
    const std::string served = std::string(ServicePaths::kFileRoot) + "/" + path;
    service_.setResponse("GET", served, StandInResponse::bytes(bytes, "application/octet-stream"));
    return service_.url(served);
}

// Trailing slashes are stripped so callers can append "/name". When no folder is known the result
// is empty, and appending then yields a path from the root.
std::string CellScreenTest::downloadFolder() const {
    std::string folder = DownloadFolder::path().value_or("");
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

// Settles first so the latest layout is drawn, then writes the window of the last showChat.
QString CellScreenTest::savePng(const QString& name) {
    driver.settle();
    return qttest::ScreenDriver::savePng(window_, name);
}

}  // namespace celltest
