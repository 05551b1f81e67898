// Speed of the message store on a real SQLite file: the history import, the
// newest page of a long conversation, the conversation list and unread counts.
#include "base/AppHome.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/DatabaseOperator.h"
#include "store/IMDataManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using base::Value;

namespace {

const double kStart = 1600000000;

// A store on a fresh temporary home, closed and removed afterwards.
class BenchStore {
public:
    explicit BenchStore(const std::string& name) {
        std::string pattern = "/tmp/zarvo-bench-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        root_ = ::mkdtemp(buffer.data());
        base::AppHome::setRoot(root_);
        base::UserDefaults::resetStandard();
        std::string dir = root_ + "/Documents/" + name;
        std::filesystem::create_directories(dir);
        store_ = IMDataManager::shareInstanceWihtDBPath(dir + "/data.dat");
        store_->setDomain("example.com");
    }
    ~BenchStore() {
        store_->closeDataBase();
        base::UserDefaults::resetStandard();
        base::AppHome::setRoot("");
        std::filesystem::remove_all(root_);
    }
    IMDataManager& operator*() { return *store_; }
    IMDataManager* operator->() { return store_.get(); }
    // Runs one statement of the benchmark's own (outside the store's schema).
    void exec(const std::string& sql) {
        store_->dbInstance()->syncUsingTransaction([&](Database& db) { db.executeNonQuery(sql); });
    }

private:
    std::string root_;
    std::shared_ptr<IMDataManager> store_;
};

std::string stamp(double seconds) {
    std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A page of group history items as the history API returns them.
Value historyPage(const std::string& prefix, int first, int count) {
    Value items = Value::array();
    for (int i = first; i < first + count; ++i) {
        std::string xml = "<message xmlns=\"jabber:client\" xml:lang=\"en\" type=\"groupchat\" "
                          "from=\"room@conference.example.com/ann\"><body msgType=\"1\" platformType=\"2\" id=\"" +
                          prefix + std::to_string(i) + "\">message number " + std::to_string(i) +
                          " with some ordinary text</body><delay xmlns=\"urn:xmpp:delay\" stamp=\"" +
                          stamp(kStart + i * 7) + "\"/></message>";
        items.push_back({{"N", i % 3 ? "ann" : "me"}, {"B", std::move(xml)}});
    }
    return items;
}

// Bulk rows of one conversation: every `unreadEvery`-th received message unread.
void fillConversation(IMDataManager& store, const std::string& jid, int count, int unreadEvery, double start) {
    const int batch = 20000;
    for (int first = 0; first < count; first += batch) {
        Value rows = Value::array();
        for (int i = first; i < std::min(count, first + batch); ++i) {
            bool received = i % 2 == 0;
            bool unread = received && unreadEvery > 0 && i % unreadEvery == 0;
            rows.push_back({{"MsgId", jid + "#" + std::to_string(i)}, {"SessionId", jid},
                            {"From", received ? jid : "me@example.com"}, {"To", received ? "me@example.com" : jid},
                            {"Content", "text of message " + std::to_string(i)}, {"Platform", 2}, {"MsgType", 1},
                            {"MsgState", unread ? 0 : (received ? 16 : 2)}, {"MsgDirection", received ? 1 : 0},
                            {"MsgDateTime", start + i}, {"ReadedTag", unread ? 0 : 1}});
        }
        store.bulkInsertMessage(rows);
    }
}

// Pages of group history into one room. Argument 0: items per call;
// argument 1: 1 for the import with read mark (one more statement per call,
// over the whole room), 0 for the plain import.
void BM_HistoryImport(benchmark::State& state) {
    BenchStore store("import@example.com");
    const int total = 100000;
    const int page = static_cast<int>(state.range(0));
    const bool readMark = state.range(1) != 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Value> pages;
        std::string prefix = "r" + std::to_string(run++) + "-";
        for (int first = 0; first < total; first += page) pages.push_back(historyPage(prefix, first, page));
        std::string room = prefix + "room@conference.example.com";
        state.ResumeTiming();
        for (const auto& items : pages) {
            Value rows = readMark ? store->bulkInsertIphoneHistoryGroupMsg(items, room, std::string("me"), {1}, 0, 16,
                                                                           std::string("me"))
                                  : store->bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypes(
                                        items, room, std::string("me"), {1});
            benchmark::DoNotOptimize(rows);
        }
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_HistoryImport)
    ->Args({100000, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The offline import checks every id with a query of its own first.
void BM_OfflineChatImport(benchmark::State& state) {
    BenchStore store("offline@example.com");
    const int total = 20000;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Value items = Value::array();
        for (int i = 0; i < total; ++i) {
            std::string xml = "<message type=\"chat\"><body msgType=\"1\" id=\"o" + std::to_string(run) + "-" +
                              std::to_string(i) + "\">hello</body><delay xmlns=\"urn:xmpp:delay\" stamp=\"" +
                              stamp(kStart + i) + "\"/></message>";
            items.push_back({{"F", "u" + std::to_string(i % 50)}, {"T", "me"}, {"B", std::move(xml)}});
        }
        ++run;
        state.ResumeTiming();
        auto grouped = store->bulkInsertHistoryChatMsgToSupportedMsgTypesWithDidReadState(items, "me@example.com", {1}, 16);
        benchmark::DoNotOptimize(grouped);
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_OfflineChatImport)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// One store with a 200,000-message conversation, shared by the page and
// unread-count benchmarks.
BenchStore& longConversation() {
    static BenchStore* store = [] {
        auto* s = new BenchStore("long@example.com");
        fillConversation(**s, "bob@example.com", 200000, 4000, kStart);
        for (int c = 0; c < 100; ++c) {
            fillConversation(**s, "peer" + std::to_string(c) + "@example.com", 500, 100, kStart);
        }
        return s;
    }();
    return *store;
}

void BM_NewestPage(benchmark::State& state) {
    auto& store = longConversation();
    for (auto _ : state) {
        auto page = store->getMgsListBySessionIdWithLimitWihtOffset(std::string("bob@example.com"), 20, 0);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_NewestPage)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UnreadCountAll(benchmark::State& state) {
    auto& store = longConversation();
    int count = 0;
    for (auto _ : state) count = store->getNotReaderMsgCountByDidReadState(16, 1);
    state.counters["unread"] = count;
}
BENCHMARK(BM_UnreadCountAll)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_UnreadCountOfConversation(benchmark::State& state) {
    auto& store = longConversation();
    int count = 0;
    for (auto _ : state) count = store->getNotReaderMsgCountByJid(std::string("bob@example.com"), 16, 1);
    state.counters["unread"] = count;
}
BENCHMARK(BM_UnreadCountOfConversation)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What an index on (XmppId, LastUpdateTime), which the schema does not have,
// would make of the page: measured on a copy of the store with it added.
void BM_NewestPageWithTimeIndex(benchmark::State& state) {
    auto& store = longConversation();
    store.exec("CREATE INDEX IF NOT EXISTS BENCH_ONLY_XMPPID_TIME ON IM_Message(XmppId, LastUpdateTime);");
    for (auto _ : state) {
        auto page = store->getMgsListBySessionIdWithLimitWihtOffset(std::string("bob@example.com"), 20, 0);
        benchmark::DoNotOptimize(page);
    }
    store.exec("DROP INDEX IF EXISTS BENCH_ONLY_XMPPID_TIME;");
}
BENCHMARK(BM_NewestPageWithTimeIndex)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ConversationList(benchmark::State& state) {
    BenchStore store("list@example.com");
    const int conversations = 1000;
    Value users = Value::array();
    for (int c = 0; c < conversations; ++c) {
        bool group = c % 10 == 0;
        std::string id = (group ? "g" : "u") + std::to_string(c);
        std::string jid = id + (group ? "@conference.example.com" : "@example.com");
        fillConversation(*store, jid, static_cast<int>(state.range(0)), 7, kStart + c * 13);
        if (group) {
            store->insertGroupName(jid, "Group " + id);
        } else {
            users.push_back({{"U", id}, {"N", "User " + id}, {"H", id + ".jpg"}});
        }
        store->insertSessionWithSessionId(jid, id, std::nullopt, static_cast<int64_t>(kStart), group ? 2 : 1);
    }
    store->InsertOrUpdateUserInfos(users);
    store->insetPublicNumberMsgWihtMsgId(std::string("p1"), std::string("news@example.com"), std::nullopt, std::nullopt,
                                         std::string("news"), 0, 1, 0, 1, static_cast<int64_t>(kStart + 5000), 0);
    size_t rows = 0;
    for (auto _ : state) {
        auto list = store->getSessionListWithSingleChatType(1);
        rows = list.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ConversationList)->Arg(20)->Arg(100)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
