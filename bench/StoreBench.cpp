// Speed of the message store on a real SQLite file, each figure beside plain
// SQLite doing the same work on the same file in the same run:
// - on one store of 200,000 messages in 1,000 conversations (1 % unread):
//   the newest page of the longest conversation, the unread count of it and of
//   all, and the conversation list; each store call is timed alternately
//   with the statements it ran (taken from SQLite's own trace) prepared once
//   and run bare;
// - the history import of 100,000 messages in one call, beside a bare
//   batched insert of the rows it stored;
// - imports page by page, as the history sync makes them.
// A summary with the ratios closes the run.
#include "BareSqlite.h"
#include "base/AppHome.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "store/Database.h"
#include "store/DatabaseOperator.h"
#include "store/IMDataManager.h"
#include "store/StatementTrace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using base::Value;

namespace {

const double kStart = 1600000000;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Runs both sides once per iteration, one right after the other and each
// going first every other time, so both see the same load; each side answers
// the seconds it took. The iteration's time is ours.
struct Alternation {
    std::vector<double> ours;
    std::vector<double> bare;
};
Alternation alternate(benchmark::State& state, const std::function<double()>& ours,
                      const std::function<double()>& bare) {
    Alternation runs;
    bool bareFirst = false;
    for (auto _ : state) {
        double oursSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == bareFirst) {
                runs.bare.push_back(bare());
            } else {
                oursSeconds = ours();
                runs.ours.push_back(oursSeconds);
            }
        }
        bareFirst = !bareFirst;
        state.SetIterationTime(oursSeconds);
    }
    return runs;
}

double timed(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return secondsSince(start);
}

// A store on a fresh temporary home, closed and removed afterwards. Only one
// store is open at a time (the store is a process-wide singleton).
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
        path_ = dir + "/data.dat";
        if (IMDataManager::shareInstance()) throw std::logic_error("another bench store is open");
        store_ = IMDataManager::shareInstanceWihtDBPath(path_);
        store_->setDomain("example.com");
    }
    ~BenchStore() {
        close();
        base::UserDefaults::resetStandard();
        base::AppHome::setRoot("");
        std::filesystem::remove_all(root_);
    }
    IMDataManager& operator*() { return *store_; }
    IMDataManager* operator->() { return store_.get(); }
    const std::string& path() const { return path_; }
    sqlite3* connection() { return store_->dbInstance()->database()->dbInstance(); }
    // Closes the store, leaving its file (with the whole schema) in place.
    void close() {
        if (store_) store_->closeDataBase();
    }

private:
    std::string root_;
    std::string path_;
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

// Bulk rows of one conversation: every `unreadEvery`-th message unread (it is
// a received one).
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

// ---- the summary -------------------------------------------------------------------

struct Pair {
    std::string unit;
    double ours = 0;  // medians
    double bare = 0;
    double below = 0;     // ours must stay under it (0: no such goal)
    double atLeast = 0;   // ours must reach it (0: no such goal)
    double maxRatio = 0;  // ours / bare must stay at most this (0: no such goal)
    double minRatio = 0;  // ours / bare must be at least this (0: no such goal)
};
std::vector<std::pair<std::string, Pair>>& summary() {
    static std::vector<std::pair<std::string, Pair>> rows;
    return rows;
}
// The last call for a name wins: the benchmark library calls a function again
// with more iterations until its timing is stable.
void record(const std::string& name, const Pair& pair) {
    for (auto& row : summary()) {
        if (row.first == name) {
            row.second = pair;
            return;
        }
    }
    summary().emplace_back(name, pair);
}

void printSummary() {
    if (summary().empty()) return;
    std::printf("\n%-32s %13s %13s %7s  %s\n", "store beside bare SQLite", "ours", "bare", "ratio",
                "goals (medians of alternating runs)");
    for (const auto& [name, p] : summary()) {
        double ratio = p.bare > 0 ? p.ours / p.bare : 0;
        std::string goals;
        auto goal = [&](bool met, const char* format, double value) {
            char text[64];
            std::snprintf(text, sizeof text, format, value);
            goals += std::string(goals.empty() ? "" : ", ") + text + (met ? " met" : " MISSED");
        };
        if (p.below > 0) goal(p.ours < p.below, ("under %.0f " + p.unit + ":").c_str(), p.below);
        if (p.atLeast > 0) goal(p.ours >= p.atLeast, ("at least %.0f " + p.unit + ":").c_str(), p.atLeast);
        if (p.maxRatio > 0) goal(ratio <= p.maxRatio, "ratio <= %.2f:", p.maxRatio);
        if (p.minRatio > 0) goal(ratio >= p.minRatio, "ratio >= %.2f:", p.minRatio);
        std::printf("%-32s %9.1f %-3s %9.1f %-3s %7.2f  %s\n", name.c_str(), p.ours, p.unit.c_str(), p.bare,
                    p.unit.c_str(), ratio, goals.c_str());
    }
}

// ---- imports -------------------------------------------------------------------------

// 100,000 group history items in one call (the import with the read mark,
// which runs one more statement over the room), beside a bare batched insert
// of the rows that import stored: one transaction, one statement prepared
// once. Each side writes into a fresh store file of its own; which side goes
// first alternates.
void BM_HistoryImportBesideBareInsert(benchmark::State& state) {
    const int total = 100000;
    const std::string room = "room@conference.example.com";
    Value items = historyPage("h-", 0, total);
    std::vector<std::vector<BareValue>> rows;
    {
        BenchStore probe("probe@example.com");
        Value stored = probe->bulkInsertIphoneHistoryGroupMsg(items, room, std::string("me"), {1}, 0, 16,
                                                              std::string("me"));
        static const char* const kKeys[] = {"MsgId",   "SessionId", "From",         "To",          "Content", "Platform",
                                            "MsgType", "MsgState",  "MsgDirection", "MsgDateTime", "ReadedTag"};
        for (const auto& row : stored) {
            std::vector<BareValue> values;
            for (const char* key : kKeys) {
                auto it = row.find(key);
                if (it == row.end() || it->is_null()) {
                    values.emplace_back(nullptr);
                } else if (it->is_string()) {
                    values.emplace_back(it->get<std::string>());
                } else if (it->is_number_float()) {
                    values.emplace_back(it->get<double>());
                } else {
                    values.emplace_back(it->get<int64_t>());
                }
            }
            rows.push_back(std::move(values));
        }
    }
    auto runOurs = [&] {
        BenchStore store("ours@example.com");
        auto start = Clock::now();
        Value stored = store->bulkInsertIphoneHistoryGroupMsg(items, room, std::string("me"), {1}, 0, 16,
                                                              std::string("me"));
        double seconds = secondsSince(start);
        benchmark::DoNotOptimize(stored);
        return seconds;
    };
    auto runBare = [&] {
        BenchStore store("bare@example.com");
        store.close();
        BareConnection db(store.path());
        auto start = Clock::now();
        db.exec("begin transaction");
        {
            BareStatement insert(db.handle(),
                                 "insert into IM_Message(MsgId, XmppId, \"From\", \"To\", Content, Platform, Type, "
                                 "State, Direction, LastUpdateTime, ReadedTag) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
            for (const auto& row : rows) {
                for (size_t i = 0; i < row.size(); ++i) insert.bind(static_cast<int>(i + 1), row[i]);
                insert.step();
            }
        }
        db.exec("commit transaction");
        return secondsSince(start);
    };
    auto runs = alternate(state, runOurs, runBare);
    auto rateOf = [&](std::vector<double> seconds) { return total / median(std::move(seconds)); };
    state.SetItemsProcessed(state.iterations() * total);
    Pair pair{"k/s", rateOf(runs.ours) / 1000, rateOf(runs.bare) / 1000, 0, 50, 0, 0.7};
    state.counters["bare_msg_per_s"] = pair.bare * 1000;
    state.counters["ratio"] = pair.bare > 0 ? pair.ours / pair.bare : 0;
    record("import 100,000 in one call", pair);
}
BENCHMARK(BM_HistoryImportBesideBareInsert)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

// Pages of group history into one room, one call per page as the history
// sync stores them. Argument 1: 1 for the import with the read mark, 0 for
// the plain import.
void BM_HistoryImportByPages(benchmark::State& state) {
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
BENCHMARK(BM_HistoryImportByPages)->Args({500, 0})->Args({500, 1})->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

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

// ---- one store at scale, its queries beside the same statements run bare ------

const char* const kLong = "bob@example.com";

// 200,000 messages: one conversation of 100,100 and 999 of 100 each (every
// tenth a group), 1 % of all messages received and unread; a user or a group
// card for each conversation, a conversation row for each, one public-account
// message.
class ScaleStore {
public:
    static ScaleStore& shared() {
        if (!instance()) instance().reset(new ScaleStore());
        return *instance();
    }
    // Closes and removes the store, if it was made.
    static void release() { instance().reset(); }
    IMDataManager& store() { return **store_; }
    // The statements one store call runs, prepared on a connection of their
    // own and bound by parameter name.
    BareQuery bare(const std::function<void()>& call, std::map<std::string, BareValue> values) {
        std::vector<std::string> statements;
        {
            StatementTrace trace(store_->connection());
            call();
            statements = trace.statements();
        }
        return BareQuery(bare_->handle(), statements, std::move(values));
    }

private:
    static std::unique_ptr<ScaleStore>& instance() {
        static std::unique_ptr<ScaleStore> store;
        return store;
    }
    ScaleStore() {
        store_ = std::make_unique<BenchStore>("scale@example.com");
        auto& store = **store_;
        const int conversations = 1000;
        Value users = Value::array();
        for (int c = 0; c < conversations; ++c) {
            bool group = c % 10 == 5;
            std::string id = c == 0 ? "bob" : (group ? "g" : "u") + std::to_string(c);
            std::string jid = id + (group ? "@conference.example.com" : "@example.com");
            fillConversation(store, jid, c == 0 ? 100100 : 100, 100, kStart + c * 13);
            if (group) {
                store.insertGroupName(jid, "Group " + id);
            } else {
                users.push_back({{"U", id}, {"N", "User " + id}, {"H", id + ".jpg"}});
            }
            store.insertSessionWithSessionId(jid, id, std::nullopt, static_cast<int64_t>(kStart), group ? 2 : 1);
        }
        store.InsertOrUpdateUserInfos(users);
        store.insetPublicNumberMsgWihtMsgId(std::string("p1"), std::string("news@example.com"), std::nullopt,
                                            std::nullopt, std::string("news"), 0, 1, 0, 1,
                                            static_cast<int64_t>(kStart + 5000), 0);
        bare_ = std::make_unique<BareConnection>(store_->path());
    }

    std::unique_ptr<BenchStore> store_;
    std::unique_ptr<BareConnection> bare_;  // closed before the store goes

public:
    ~ScaleStore() { bare_.reset(); }
};

// The store call beside its own statements run bare. The reported time is the
// store call's; the counters carry the medians of both and their ratio.
void pairedQuery(benchmark::State& state, const std::string& name, const std::function<void()>& ours,
                 BareQuery& bare) {
    int64_t sum = 0;
    auto runs = alternate(state, [&] { return timed(ours); }, [&] { return timed([&] { sum += bare.run(); }); });
    benchmark::DoNotOptimize(sum);
    Pair pair{"us", median(runs.ours) * 1e6, median(runs.bare) * 1e6, 1000, 0, 1.5, 0};
    state.counters["ours_us"] = pair.ours;
    state.counters["bare_us"] = pair.bare;
    state.counters["ratio"] = pair.bare > 0 ? pair.ours / pair.bare : 0;
    record(name, pair);
}

void BM_NewestPage(benchmark::State& state) {
    auto& scale = ScaleStore::shared();
    auto call = [&] {
        auto page = scale.store().getMgsListBySessionIdWithLimitWihtOffset(std::string(kLong), 20, 0);
        benchmark::DoNotOptimize(page);
    };
    auto bare = scale.bare(call, {{"XmppId", std::string(kLong)}, {"Limit", int64_t{20}}, {"Offset", int64_t{0}}});
    pairedQuery(state, "newest page (20)", call, bare);
}
BENCHMARK(BM_NewestPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UnreadCountOfConversation(benchmark::State& state) {
    auto& scale = ScaleStore::shared();
    int count = 0;
    auto call = [&] { count = scale.store().getNotReaderMsgCountByJid(std::string(kLong), 16, 1); };
    auto bare = scale.bare(call, {{"XmppId", std::string(kLong)}, {"State", int64_t{16}}, {"Direction", int64_t{1}}});
    pairedQuery(state, "unread count, one conversation", call, bare);
    state.counters["unread"] = count;
}
BENCHMARK(BM_UnreadCountOfConversation)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UnreadCountAll(benchmark::State& state) {
    auto& scale = ScaleStore::shared();
    int count = 0;
    auto call = [&] { count = scale.store().getNotReaderMsgCountByDidReadState(16, 1); };
    auto bare = scale.bare(call, {{"State", int64_t{16}}, {"Direction", int64_t{1}}});
    pairedQuery(state, "unread count, all", call, bare);
    state.counters["unread"] = count;
}
BENCHMARK(BM_UnreadCountAll)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ConversationList(benchmark::State& state) {
    auto& scale = ScaleStore::shared();
    size_t rows = 0;
    auto call = [&] {
        auto list = scale.store().getSessionListWithSingleChatType(1);
        rows = list.size();
        benchmark::DoNotOptimize(list);
    };
    auto bare = scale.bare(call, {{"Single", int64_t{1}}});
    pairedQuery(state, "conversation list (1,000)", call, bare);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ConversationList)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    ScaleStore::release();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
