// Incoming messages through a real prosody with the service's module: a
// peer writes N texts, and the IM manager stores and announces each one (time
// row, message, conversation row, unread count, badge). Beside it, in the
// same run, the store's own rate of single-message inserts into a fresh file
// on the same disk (before and after, averaged): the IM path should reach at
// least half of it. The
// longest time any one task held the main queue during the IM path is
// reported too (goal: under 50 ms).
//
// Needs prosody; without it the benchmark reports an error and skips.
#include "BenchHome.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/platform/HeadlessApplication.h"

#include "BenchHome.h"

#include "service/FixtureSet.h"
#include "service/ServicePaths.h"
#include "service/StandInService.h"
#include "support/ProsodyServer.h"

#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "base/Logger.h"
#include "base/MainQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using base::Value;

namespace {

constexpr int kMessages = 2000;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The store's own rate: one insert per call, each its own transaction, into
// a new file in the home's Documents.
double storeInsertsPerSecond(const std::string& root, const std::string& name) {
    const std::string dir = root + "/Documents/" + name + "@localhost";
    std::filesystem::create_directories(dir);
    auto store = IMDataManager::shareInstanceWihtDBPath(dir + "/data.dat");
    store->setDomain("localhost");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i) {
        store->insertMessageWihtMsgId("BASE-" + std::to_string(i), std::string("bob@localhost"),
                                      std::string("bob@localhost"), std::string("alice@localhost"),
                                      "message number " + std::to_string(i), 0, 1, 0, 1, 1700000000 + i, 0);
    }
    const double rate = kMessages / seconds(start);
    store->closeDataBase();
    return rate;
}

struct ImPathResult {
    double perSecond = 0;
    double longestMainTask = 0;
    bool ok = false;
};

ImPathResult imPath(const std::string& root, benchmark::State& state) {
    ImPathResult result;
    ProsodyServer::Options options;
    options.extraModules = {"zarvo_service"};
    options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
    ProsodyServer server(options);
    if (!server.addUser("alice", "pa-ss") || !server.addUser("bob", "pb-ss") || !server.start()) {
        state.SkipWithError(("prosody: " + server.error()).c_str());
        return result;
    }
    StandInService service;
    service.start();
    FixtureSet::load(service, FixtureSet::defaultFolder());

    auto& settings = ZarvoUserCacheManager::shareInstance();
    settings.setAppObject(1, "kClearCacheCheck");
    settings.setAppObject(Value{{"baseaddess",
                                 {{"xmpp", "127.0.0.1"},
                                  {"domain", server.domain()},
                                  {"apiurl", service.url(ServicePaths::kApiRoot)},
                                  {"fileurl", service.url(ServicePaths::kFileRoot)},
                                  {"xmppmport", std::to_string(server.port())}}}},
                          KX_NavConfigManager::kNavConfigKey);
    KX_NavConfigManager nav;
    auto facade = XmppImManager::create();
    facade->xmppStack()->innerStream()->setTrustedCAFile(server.caFile());
    KX_IMManager::Dependencies deps;
    deps.xmpp = facade;
    deps.navConfig = &nav;
    deps.addresses.clientConfigService = service.url(ServicePaths::kClientConfigService);
    deps.addresses.usageCollector = service.url(ServicePaths::kUsageCollector);
    auto manager = KX_IMManager::create(deps);

    auto peer = XmppImManager::create();
    std::atomic<bool> peerOnline{false};
    auto target = std::make_shared<int>(0);
    peer->addTarget(target, {"online:", [&](const XmppEventPayload&) { peerOnline = true; }},
                    XmppEventRemoteKeyAndSystemTime);
    peer->setHostName("127.0.0.1");
    peer->setPort(server.port());
    peer->setDomain(server.domain());
    peer->setAppVersion("1.0");
    peer->setPlatform("IOS");
    peer->setLoginType(1);
    peer->xmppStack()->innerStream()->setTrustedCAFile(server.caFile());
    peer->loginwithName(std::string("bob"), std::string("pb-ss"));
    auto main = base::MainQueue::shared();
    main->runUntil([&] { return peerOnline.load(); }, 30);

    manager->loginWithUserName("alice", "pa-ss");
    main->runUntil([&] { return manager->appWorkState() == KX_IMManager::kReady; }, 30);
    main->runUntil([] { return false; }, 0.5);  // the rest of the first sync
    if (!peerOnline || manager->appWorkState() != KX_IMManager::kReady) {
        state.SkipWithError(("login through prosody failed, work state " + std::to_string(manager->appWorkState()) + (peerOnline ? "" : ", peer offline") + "\n" + server.logTail(10)).c_str());
        return result;
    }

    std::atomic<int> announced{0};
    auto& center = base::NotificationCenter::defaultCenter();
    auto token = center.addObserver(ImNotifications::kNotificationMessageUpdate, [&](const base::Notification& n) {
        auto message = ImNotifications::messageOf(n);
        if (message && message->messageType == 1) ++announced;
    });

    main->resetLongestTask();
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        for (int i = 0; i < kMessages; ++i) {
            peer->sendMessageWithInfo("message number " + std::to_string(i), "", "alice@" + server.domain(),
                                      "IN-" + std::to_string(i), 1, "");
        }
    });
    result.ok = main->runUntil([&] { return announced.load() >= kMessages; }, 120);
    result.perSecond = announced.load() / seconds(start);
    result.longestMainTask = main->longestTask();
    writer.join();
    center.removeObserver(token);

    manager->quitLogin();
    peer->quitLogin();
    main->runUntil([] { return false; }, 0.3);
    manager->shutdown();
    service.stop();
    return result;
}

void BM_IncomingMessagesThroughProsody(benchmark::State& state) {
    if (!ProsodyServer::isAvailable()) {
        state.SkipWithError("prosody not installed");
        return;
    }
    base::Logger::shared().setLevel(base::LogLevel::Error);
    for (auto _ : state) {
        BenchHome home;
        // The disk is shared with whatever else runs: the baseline is taken
        // before and after the IM path, and their mean is the reference.
        const double before = storeInsertsPerSecond(home.root(), "before");
        const ImPathResult im = imPath(home.root(), state);
        const double after = storeInsertsPerSecond(home.root(), "after");
        const double baseline = (before + after) / 2;
        if (!im.ok) {
            state.SkipWithError("not every message was announced");
            break;
        }
        state.counters["store_inserts_per_s"] = baseline;
        state.counters["store_before"] = before;
        state.counters["store_after"] = after;
        state.counters["im_messages_per_s"] = im.perSecond;
        state.counters["im_to_store"] = im.perSecond / baseline;
        state.counters["longest_main_task_ms"] = im.longestMainTask * 1000;
    }
}

}  // namespace

BENCHMARK(BM_IncomingMessagesThroughProsody)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
