// The first sync after a login against the stand-in service: an account of
// a merchant with 5,000 contacts in its organisation tree, 200 rooms and
// 10,000 offline messages (6,000 one-to-one from 500 contacts, 1,000 of them
// unread, and 20 in each room), from the service's key and time until every
// conversation has been announced, followed by the group history that the
// room list starts. Beside it, in the same run, the store alone writes the
// same rows (users, my card, the one-to-one import, the read states, the
// conversation rows, the groups and their imports) into a fresh file on the
// same disk. Goal: the sync takes at most twice the store's time.
//
// No XMPP server: the steps that speak XMPP find no connection and end at
// once, as they would on a network that refuses the stream.
#include "BenchHome.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "service/FixtureSet.h"
#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"
#include "service/StandInService.h"

#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/facade/XmppEventRegistry.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "base/Clock.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

using base::Value;

namespace {

// Each of the 50 departments holds 5000 / 50 = 100 contacts, and the division is exact, so every
// contact u0000 to u4999 is placed.
constexpr int kContacts = 5000;
constexpr int kDepartments = 50;
constexpr int kRooms = 200;
// The one-to-one senders cycle through the first 500 contacts, so the 6000 messages fall into 500
// conversations of 12 each.
constexpr int kConversations = 500;
constexpr int kChatMessages = 6000;
constexpr int kPerRoom = 20;
constexpr const char* kDomain = "localhost";

// Wall-clock seconds since the given steady_clock point, as a double: 1.5 s of work returns 1.5.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Zero-pads the index to four digits, so user(7) gives "u0007" and user(4999) gives "u4999".
std::string user(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "u%04d", i);
    return name;
}

std::string roomJid(int i) {
    char name[48];
    std::snprintf(name, sizeof name, "r%03d@conference.%s", i, kDomain);
    return name;
}

// What the service holds for alice.
struct Data {
    // The contact tree: departments nest under "SD", and each department's users sit under "UL".
    Value tree;
    Value history = Value::array();
    Value unread = Value::array();
    Value rooms = Value::object();
    Value card;
};

// Every timestamp is taken relative to the given now, so all of the history lies in the past when
// the sync runs.
Data makeData(double now) {
    Data d;
    Value departments = Value::array();
    for (int dep = 0; dep < kDepartments; ++dep) {
        Value users = Value::array();
        // Department dep covers indices dep * 100 up to but not including (dep + 1) * 100;
        // department 3 holds u0300 to u0399.
        for (int i = dep * (kContacts / kDepartments); i < (dep + 1) * (kContacts / kDepartments); ++i) {
            users.push_back(Value{{"U", user(i)}, {"N", "Contact " + std::to_string(i)}, {"W", user(i)}});
        }
        departments.push_back(Value{{"D", "Department " + std::to_string(dep)}, {"UL", users}, {"SD", Value::array()}});
    }
    // The root holds no users of its own, and all 50 departments hang under it.
    d.tree = Value{{"D", "Staff"}, {"UL", Value::array()}, {"SD", departments}};
    const std::string me = std::string("alice@") + kDomain;
    for (int i = 0; i < kChatMessages; ++i) {
        // Message i comes from contact i % 500, so message 1234 is from u0234@localhost.
        const std::string from = user(i % kConversations) + "@" + kDomain;
        // Every sixth message (c0, c6, c12, …) is unread: 1000 of the 6000.
        const bool unread = i % 6 == 0;
        const std::string id = "c" + std::to_string(i);
        // The messages are 10 seconds apart, starting 80000 s before now; message 5999 sits at now
        // - 20010. The last argument is false for the unread ones.
        d.history.push_back(ServiceAccounts::chatItem(from, me, id, "offline message " + std::to_string(i),
                                                      now - 80000 + i * 10, 1, !unread));
        // Only the first 100 unread ids, c0 to c594, go into the unread list. The other 900 are
        // marked unread only by that flag in the history item.
        if (unread && d.unread.size() < 100) d.unread.push_back(id);
    }
    for (int r = 0; r < kRooms; ++r) {
        Value messages = Value::array();
        for (int j = 0; j < kPerRoom; ++j) {
            // Message j of room r comes from contact (r + j) % 5000, has the id "g<r>-<j>" and
            // sits at now - 50000 + j * 30.
            messages.push_back(ServiceAccounts::groupItem(user((r + j) % kContacts), "g" + std::to_string(r) + "-" + std::to_string(j),
                                                          "group message " + std::to_string(j), now - 50000 + j * 30));
        }
        // The read mark is the time of message j = 10 in milliseconds, so messages 11 to 19 of
        // each room are later than it. The seconds are cut to whole numbers before the
        // multiplication by 1000.
        d.rooms[roomJid(r)] = Value{{"readMark", static_cast<int64_t>(now - 50000 + 10 * 30) * 1000}, {"messages", messages}};
    }
    d.card = Value{{"username", "alice"}, {"nickname", "Alice"}, {"type", "merchant"}, {"V", "1"}};
    return d;
}

// The sync through the manager against the stand-in; seconds, or a
// negative value when not every conversation was announced.
double syncThroughTheManager(const Data& data) {
    StandInService service;
    service.start();
    FixtureSet::load(service, FixtureSet::defaultFolder());
    ServiceAccounts accounts(service);
    accounts.setUser("alice", Value{{"history", data.history}, {"unread", data.unread}, {"rooms", data.rooms},
                                    {"tree", data.tree}});
    accounts.setCard(std::string("alice@") + kDomain, data.card);
    // Every third contact is reported online: i = 0, 3, …, 4998, which makes 1667 contacts.
    for (int i = 0; i < kContacts; i += 3) accounts.setStatus(user(i) + "@" + kDomain, "online");

    auto& settings = ZarvoUserCacheManager::shareInstance();
    settings.setAppObject(1, "kClearCacheCheck");
    settings.setAppObject(Value{{"baseaddess",
                                 {{"xmpp", "127.0.0.1"},
                                  {"domain", kDomain},
                                  {"apiurl", service.url(ServicePaths::kApiRoot)},
                                  {"fileurl", service.url(ServicePaths::kFileRoot)},
                                  {"xmppmport", "1"}}}},
                          KX_NavConfigManager::kNavConfigKey);
    KX_NavConfigManager nav;
    auto facade = XmppImManager::create();
    KX_IMManager::Dependencies deps;
    deps.xmpp = facade;
    deps.navConfig = &nav;
    deps.addresses.clientConfigService = service.url(ServicePaths::kClientConfigService);
    deps.addresses.usageCollector = service.url(ServicePaths::kUsageCollector);
    auto manager = KX_IMManager::create(deps);
    manager->saveUserInfoWithName("alice", "secret");
    manager->setIsMerchant(true);

    // These counters are read by the runUntil predicates while the observers increment them.
    std::atomic<int> announced{0};
    std::atomic<int> onlineStates{0};
    auto& center = base::NotificationCenter::defaultCenter();
    // The observers capture the counters by reference, so they must be removed (see below) before
    // this function returns.
    auto offline = center.addObserver(ImNotifications::kNotificationOfflineMessageUpdate,
                                      [&](const base::Notification&) { ++announced; });
    auto online = center.addObserver(ImNotifications::kNotifyUserOnlineStateUpdate,
                                     [&](const base::Notification&) { ++onlineStates; });
    auto main = base::MainQueue::shared();

    // The clock starts only after all the setup, just before the event that starts the sync.
    const auto start = std::chrono::steady_clock::now();
    facade->registry().raise(XmppEventRemoteKeyAndSystemTime,
                             XmppEventPayload{Value{{"RemoteKey", "K"}, {"SystemTime", base::Clock::shared()->now()}}, nullptr});
    // Waits until all 500 conversations have been announced and at least one online-state notice
    // has arrived, with a limit of 300. done is false if the limit is hit.
    bool done = main->runUntil([&] { return announced.load() >= kConversations && onlineStates.load() >= 1; }, 300);
    // The empty block returns only once the login queue reaches it, so the work already queued
    // there has finished before the room step begins.
    manager->queueNamed(KX_IMManager::kLoginComplateQueue)->sync([] {});
    // The room list arrives: the groups are stored, their cursors filled and
    // their history fetched.
    Value groups = Value::array();
    for (int r = 0; r < kRooms; ++r) groups.push_back(Value::array({roomJid(r), roomJid(r).substr(0, 4), 0}));
    IMDataManager::shareInstance()->bulkinsertGroups(groups);
    // The groups must be stored before the cursors are filled and the history is fetched, since
    // both steps follow the stored rows.
    manager->updateGroupMsgMaxTime(false);
    manager->getMucHistory();
    // This waits for the 200 room announcements on top of the 500, so 700 in all. A failed first
    // wait keeps done false, even if this one succeeds.
    done = done && main->runUntil([&] { return announced.load() >= kConversations + kRooms; }, 300);
    manager->queueNamed(KX_IMManager::kUpdateChatCardQueue)->sync([] {});
    // Flushing the card queue and the main queue puts all trailing work inside the measured time.
    main->drain();
    const double elapsed = seconds(start);

    // When SYNC_BENCH_PATHS is set, the request count per path is printed to stderr, sorted by
    // path by the map. This runs after the clock stopped, so it is not measured.
    if (std::getenv("SYNC_BENCH_PATHS")) {
        std::map<std::string, int> counts;
        for (const auto& r : service.requests()) ++counts[r.path];
        for (const auto& [path, n] : counts) std::fprintf(stderr, "%6d %s\n", n, path.c_str());
    }
    center.removeObserver(offline);
    center.removeObserver(online);
    manager->quitLogin();
    manager->shutdown();
    main->drain();
    service.stop();
    // -1 marks a sync that did not announce everything; the caller turns it into a skipped run.
    return done ? elapsed : -1;
}

// The same rows written by the store alone into a fresh file.
double storeAlone(const std::string& root, const Data& data) {
    Value users = Value::array();
    // The tree is flattened into user rows before the clock starts, so only the writes are
    // measured.
    KX_IMManager::decodeTreeWithDic(data.tree, users, "");
    const std::string me = std::string("alice@") + kDomain;
    std::vector<IMDataManager::IdList> batches;
    {
        IMDataManager::IdList batch;
        // Groups the unread ids c0, c6, … into batches of 100: the 1000 ids make exactly 10
        // batches.
        for (int i = 0; i < kChatMessages; i += 6) {
            batch.push_back("c" + std::to_string(i));
            if (batch.size() == 100) {
                batches.push_back(batch);
                batch.clear();
            }
        }
        // Keeps a short final batch. With 1000 ids there is none.
        if (!batch.empty()) batches.push_back(batch);
    }
    IMDataManager::IdList stillUnread;
    for (const auto& id : data.unread) stillUnread.push_back(id.get<std::string>());

    // The same folder that the benchmark removes after the first store run.
    const std::string dir = root + "/Documents/base@" + kDomain;
    std::filesystem::create_directories(dir);
    // The clock starts before the store is opened, so creating the file is part of the measured
    // time.
    const auto start = std::chrono::steady_clock::now();
    auto store = IMDataManager::shareInstanceWihtDBPath(dir + "/data.dat");
    store->setDomain(kDomain);
    store->bulkInsertUserInfos(users);
    store->bulkUpdateUserCardsV2(Value::array({Value{{"U", "alice"}, {"X", me}, {"N", "Alice"}, {"I", "card"}, {"V", "1"}}}));
    const Value imported = store->bulkInsertHistoryChatMsgToSupportedMsgTypesWithDidReadState(data.history, me, {}, 16);
    for (const auto& batch : batches) {
        IMDataManager::IdList listed;
        // Keeps the ids of this batch that are still listed as unread. Only the first batch (c0 to
        // c594) contains any, all 100; the other nine pass empty lists.
        for (const auto& id : stillUnread) {
            if (std::find(batch.begin(), batch.end(), id) != batch.end()) listed.push_back(id);
        }
        store->updateMsgIdToDidreadForNotReadMsgIdList(listed, batch, 16);
    }
    // One conversation row per imported jid, built from its last message. The user part of the jid
    // is its name ("u0007" from "u0007@localhost"), and type 1 is used here, while the rooms use
    // 2.
    for (const auto& [jid, entry] : imported.items()) {
        const Value& last = entry["msgList"].back();
        store->insertSessionWithSessionId(jid, jid.substr(0, jid.find('@')), last["MsgId"].get<std::string>(),
                                          last["MsgDateTime"].get<int64_t>(), 1);
    }
    Value groups = Value::array();
    for (int r = 0; r < kRooms; ++r) groups.push_back(Value::array({roomJid(r), roomJid(r).substr(0, 4), 0}));
    store->bulkinsertGroups(groups);
    for (const auto& [jid, room] : data.rooms.items()) {
        const Value rows = store->bulkInsertIphoneHistoryGroupMsg(room["messages"], jid, std::string("alice"), {},
                                                                  room["readMark"].get<int64_t>() / 1000, 16,
                                                                  std::string("alice"));
        store->insertSessionWithSessionId(jid, jid.substr(0, jid.find('@')), rows.back()["MsgId"].get<std::string>(),
                                          rows.back()["MsgDateTime"].get<int64_t>(), 2);
    }
    // The time is taken before the database is closed, so closing it is not measured.
    const double elapsed = seconds(start);
    store->closeDataBase();
    return elapsed;
}

void BM_FirstSyncAgainstTheStandIn(benchmark::State& state) {
    // Only errors are logged, so log output adds little to either measured time.
    base::Logger::shared().setLevel(base::LogLevel::Error);
    for (auto _ : state) {
        // Each iteration gets a fresh home folder.
        BenchHome home("zarvo-syncbench");
        const Data data = makeData(base::Clock::shared()->now());
        // The disk is shared with whatever else runs: the store alone is
        // measured before and after the sync, and their mean is the reference.
        const double before = storeAlone(home.root(), data);
        // Removes what the first store run wrote, so the sync does not start from those rows.
        std::filesystem::remove_all(home.root() + "/Documents/base@localhost");
        const double sync = syncThroughTheManager(data);
        const double after = storeAlone(home.root(), data);
        // Checked only after the second store run, so that run finishes before the benchmark is
        // skipped.
        if (sync < 0) {
            state.SkipWithError("not every conversation was announced");
            break;
        }
        // Mean of the two store runs: 1800 ms before and 2200 ms after give 2000 ms.
        const double storeTime = (before + after) / 2;
        state.counters["sync_ms"] = sync * 1000;
        state.counters["store_ms"] = storeTime * 1000;
        state.counters["store_before_ms"] = before * 1000;
        state.counters["store_after_ms"] = after * 1000;
        // A sync of 3000 ms against a store time of 2000 ms gives 1.5.
        state.counters["sync_to_store"] = sync / storeTime;
    }
}

}  // namespace

// One iteration, timed by the wall clock, because the work runs on queues besides the benchmark's
// own thread.
BENCHMARK(BM_FirstSyncAgainstTheStandIn)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
