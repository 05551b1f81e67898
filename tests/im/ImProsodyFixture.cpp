/*
 * Runs the manager against a real prosody on loopback, with a second account beside it.
 * ProsodyPeer logs its own facade in and records each event numbered 200 to 240 in a list guarded
 * by a mutex. waitFor takes events out of that list while it pumps the main queue until a match
 * appears. SetUp starts the server with the service module, both users and alice's remote key,
 * then starts the manager with the real clock on the server's port. TearDown ends the peer, then
 * the manager, then the server, and routed() reads the module's JSON-lines record.
 */
#include "ImProsodyFixture.h"

#include "service/ServicePaths.h"

#include "xmpp/facade/XmppEventType.h"

#include "base/MainQueue.h"

#include <fstream>

using base::Value;

ProsodyPeer::ProsodyPeer(const ProsodyServer& server, const std::string& user, const std::string& password)
    : jid(user + "@" + server.domain()) {
    auto target = std::make_shared<int>(0);
    for (int32_t e = 200; e <= 240; ++e) {
        // Each recorder stores its event number with the payload. events_ is shared with waitFor,
        // so every append holds mutex_.
        facade->addTarget(target,
                          {"record:",
                           [this, e](const XmppEventPayload& p) {
                               std::lock_guard<std::mutex> lock(mutex_);
                               events_.push_back({e, p.value});
                           }},
                          e);
    }
    facade->setHostName("127.0.0.1");
    facade->setPort(server.port());
    facade->setDomain(server.domain());
    facade->setAppVersion("1.0");
    facade->setPlatform("IOS");
    facade->setLoginType(1);
    // The server's own CA is trusted for the TLS connection.
    facade->xmppStack()->innerStream()->setTrustedCAFile(server.caFile());
    facade->loginwithName(user, password);
}

ProsodyPeer::~ProsodyPeer() {
    facade->quitLogin();
    // Draining after logout lets the work the logout queued run while the peer still exists.
    base::MainQueue::shared()->drain();
}

std::optional<Value> ProsodyPeer::waitFor(int32_t event, double seconds) {
    std::optional<Value> found;
    base::MainQueue::shared()->runUntil(
        [&] {
            std::lock_guard<std::mutex> lock(mutex_);
            // The oldest matching event is taken and erased, so a second wait for the same number
            // gets the next one. A timeout returns nullopt.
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

void ImProsodyFixture::SetUp() {
    // After a skip, server_ stays null, which is why TearDown checks it first.
    if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
    ProsodyServer::Options options;
    options.extraModules = {"zarvo_service"};
    options.muc = true;
    options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
    // extraProsodyConfig_ reaches the configuration only if it is set before SetUp runs.
    options.extraGlobalConfig = "zarvo_remote_keys = { alice = \"K-alice\" }\n" + extraProsodyConfig_;
    server_ = std::make_unique<ProsodyServer>(options);
    ASSERT_TRUE(server_->addUser("alice", "pa-ss")) << server_->error();
    ASSERT_TRUE(server_->addUser("bob", "pb-ss")) << server_->error();
    ASSERT_TRUE(server_->start()) << server_->error() << server_->logTail();

    Options im;
    im.virtualClock = false;
    im.domain = server_->domain();
    im.xmppPort = server_->port();
    start(im);
    facade_->xmppStack()->innerStream()->setTrustedCAFile(server_->caFile());
}

void ImProsodyFixture::TearDown() {
    if (!server_) return;
    // The peer logs out first, while the server is still up.
    bob_.reset();
    stop();
    server_.reset();
}

bool ImProsodyFixture::loginAlice(const std::string& password) {
    // Login counts as done only when the manager is ready and a usage upload newer than this count
    // has arrived, within 30 s.
    const size_t uploads = service_.requestCount(ServicePaths::kUsageUpload);
    manager_->loginWithUserName("alice", password);
    const bool done = waitUntil(
        [&] { return manager_->appWorkState() == KX_IMManager::kReady &&
                     service_.requestCount(ServicePaths::kUsageUpload) > uploads; },
        30);
    settle();
    return done;
}

ProsodyPeer& ImProsodyFixture::bob() {
    if (!bob_) {
        bob_ = std::make_unique<ProsodyPeer>(*server_, "bob", "pb-ss");
        // A failed wait only records a failure; the peer is returned either way.
        EXPECT_TRUE(bob_->waitFor(XmppEventRemoteKeyAndSystemTime)) << server_->logTail();
        EXPECT_TRUE(bob_->waitFor(XmppEventLoginComplate));
    }
    return *bob_;
}

std::string ImProsodyFixture::routedFile() const { return home_.path() + "/routed.jsonl"; }

std::vector<base::Value> ImProsodyFixture::routed() const {
    std::vector<base::Value> lines;
    std::ifstream in(routedFile());
    // A missing file yields no lines.
    for (std::string line; std::getline(in, line);) lines.push_back(base::Value::parse(line, nullptr, false));
    return lines;
}
