// The program `zarvo` itself in the whole loopback system: prosody with the
// service's modules (which keep what prosody routes), the stand-in of the
// service's HTTP side (login, navigation, and the history answered from what
// was routed), alice signed in by the program and bob as a second real
// account. Bob writes a burst of 1,000 messages; half-way the program is
// killed (kill -9) and started again, or its connection is cut and it
// reconnects by itself. Every message must end in alice's store exactly
// once. Each test prints its figures (lost, doubled) for the record.
#include "service/FixtureSet.h"
#include "service/LoginKeyPair.h"
#include "service/LoginService.h"
#include "service/LoginTickets.h"
#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"
#include "support/ProsodyServer.h"
#include "support/TempHome.h"

#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "base/MainQueue.h"
#include "base/Value.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

// The process environment, copied into the program's environment in startProgram before the test's
// own variables replace entries.
extern char** environ;

namespace {

using base::Value;
namespace fs = std::filesystem;

// Messages bob sends per test; lost is reported as kBurst minus the distinct texts stored, so 997
// stored gives lost 3.
constexpr int kBurst = 1000;
// Both tests wait until the running program has printed at least this many of bob's messages
// before killing it or cutting its connection, so the event lands inside the burst.
constexpr int kCutAfter = 300;  // messages the program has shown

// Polls done until the deadline, running the main queue for at most 50 ms between checks so
// main-queue work such as bob's XMPP events keeps going, then checks once more; seconds 90 gives a
// 90,000 ms deadline.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        base::MainQueue::shared()->runUntil([] { return false; }, 0.05);
    }
    return done();
}

// A loopback relay in front of prosody whose connections can be cut, as a
// network that drops: the client's socket dies, prosody's writes go nowhere.
class CuttableRelay {
public:
    // The listener binds loopback with port zero, so the kernel picks a free port that getsockname
    // reads back; if any step fails port_ stays 0, which SetUp asserts against. The acceptor
    // thread starts either way.
    explicit CuttableRelay(uint16_t target) : target_(target) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(listener_, 16) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    // stopping_ ends acceptLoop within one 100 ms poll, and joining it first means no pump is
    // added later; cutAll then makes every pump's read return so the pumps can be joined; only
    // then are the descriptors closed, so none is closed while a pump still uses it.
    ~CuttableRelay() {
        stopping_ = true;
        acceptor_.join();
        cutAll();
        for (auto& t : pumps_) t.join();
        for (int fd : sockets_) ::close(fd);
        ::close(listener_);
    }
    uint16_t port() const { return port_; }
    // Ends every connection relayed so far; new ones are relayed again.
    void cutAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
    }

private:
    // Polls with a 100 ms timeout so stopping_ is seen; each accepted client gets its own new
    // connection to the target port, and if that connect fails the client is dropped at once.
    void acceptLoop() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(target_);
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            // sockets_ and pumps_ are shared with cutAll, hence the lock; each pair gets one pump
            // per direction.
            std::lock_guard<std::mutex> lock(mutex_);
            sockets_.push_back(client);
            sockets_.push_back(server);
            pumps_.emplace_back([client, server] { pump(client, server); });
            pumps_.emplace_back([client, server] { pump(server, client); });
        }
    }
    // Copies bytes until read reports end or an error. MSG_NOSIGNAL makes a send to a dead peer
    // fail with an error instead of raising SIGPIPE in the test process, and the inner loop
    // repeats partial sends. When a read ends, the destination is shut down so the pump of the
    // other direction ends too.
    static void pump(int from, int to) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(from, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::send(to, buffer + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                if (w <= 0) return;
                done += w;
            }
        }
        ::shutdown(to, SHUT_RDWR);
    }

    uint16_t target_;
    int listener_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor sets it while the acceptor thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    // Both descriptors of each relayed pair, client then server; kept after a cut and closed only
    // by the destructor.
    std::vector<int> sockets_;
    std::vector<std::thread> pumps_;
};

class ZarvoRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = std::string(ZARVO_BINARY_DIR) + "/src/app/zarvo";
        // Both tests need the built program and an installed prosody; without either the test is
        // skipped, not failed.
        if (!fs::exists(program_)) GTEST_SKIP() << "the program is not built: " << program_;
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
        work_ = home_.path() + "/system";
        fs::create_directories(work_ + "/bundle");
        // The file the prosody module writes what it routes to; ServiceAccounts follows it below
        // to answer history requests.
        routed_ = work_ + "/routed.jsonl";

        ProsodyServer::Options options;
        options.extraModules = {"zarvo_service"};
        options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
        // Prosody authenticates through the service module with secret_, the same secret
        // LoginService and LoginTickets use, so alice's and bob's logins are checked against one
        // key.
        options.extraGlobalConfig = "authentication = \"zarvo\"\nzarvo_login_secret = \"" + secret_ +
                                    "\"\nzarvo_history_file = \"" + routed_ + "\"\n";
        prosody_ = std::make_unique<ProsodyServer>(options);
        for (const char* user : {"alice", "bob"}) ASSERT_TRUE(prosody_->addUser(user, "unused")) << prosody_->error();
        ASSERT_TRUE(prosody_->start()) << prosody_->error() << prosody_->logTail();
        // The relay sits in front of prosody's port; the program is sent to the relay while bob
        // connects to prosody directly, so a cut ends only the program's connection.
        relay_ = std::make_unique<CuttableRelay>(prosody_->port());
        ASSERT_NE(relay_->port(), 0);

        // The service's HTTP side, as zarvo-service plays it.
        ASSERT_TRUE(service_.start());
        std::string error;
        ASSERT_TRUE(FixtureSet::load(service_, FixtureSet::defaultFolder(), &error)) << error;
        files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
        files_->install();
        login_ = std::make_unique<LoginService>(service_, secret_, keys_);
        login_->addAccount({"alice", password_, "", "", "merchant"});
        login_->addAccount({"bob", "unused-pass", "", "", "user"});
        login_->install();
        accounts_ = std::make_unique<ServiceAccounts>(service_);
        accounts_->followRoutedHistory(routed_);
        const Value navigation = {
            {"version", 1},
            {"baseaddess",
             {{"xmpp", "127.0.0.1"}, {"domain", prosody_->domain()}, {"apiurl", service_.url(ServicePaths::kApiRoot)},
              {"fileurl", service_.url(ServicePaths::kFileRoot)}, {"xmppmport", std::to_string(relay_->port())},
              {"pubkey", LoginKeyPair::kDefaultResourceName}}}};
        service_.setResponse("GET", "/pirun_nav.php", StandInResponse::json(navigation.dump()));
        // The public key goes into the bundle folder that startProgram passes as ZARVO_BUNDLE_DIR.
        ASSERT_TRUE(keys_.writePublicKey(work_ + "/bundle"));

        // Every address the program reaches is the stand-in's.
        const std::string s = service_.url();
        const Value settings = {
            {"KX_NavUrl", s + "/pirun_nav.php"},
            {"KX_Debug", 1},
            {"ZarvoXmppTrustedCAFile", prosody_->caFile()},
            {"ZarvoWebLoginSite", login_->webSite()},
            {"ZarvoCookieDomain", LoginService::kCookieDomain},
            {"ZarvoVerificationService", login_->verificationService()},
            {"ZarvoBrowserDefaultPage", s + "/mobile/index.jsp"},
            {"ZarvoProductServiceRoot", s},
            {"ZarvoAdvertService", s + "/zarvo_advert.php"},
            {"ZarvoClientConfigService", s + ServicePaths::kClientConfigService},
            {"ZarvoClientIpService", s + ServicePaths::kClientIpService},
            {"ZarvoVersionService", s + ServicePaths::kVersionService},
            {"ZarvoUsageCollector", s + ServicePaths::kUsageCollector},
            {"ZarvoDevCollector", s + ServicePaths::kDevCollector},
            {"ZarvoOperationsService", s + ServicePaths::kOperationsService}};
        // Written once per test and passed to every run of the program with --settings.
        std::ofstream(work_ + "/settings.json") << settings.dump();
    }
    void TearDown() override {
        // The program is stopped first; bob then quits and the main queue is drained so his
        // pending events run before he is released. The relay goes before prosody, the server its
        // pumps are connected to.
        stopProgram();
        if (bob_) {
            bob_->quitLogin();
            base::MainQueue::shared()->drain();
        }
        bob_.reset();
        relay_.reset();
        prosody_.reset();
        service_.stop();
    }

    // Starts the program signed in as alice; true once it says so.
    bool startProgram() {
        // Each run writes its own numbered output file, so output and shown count only the current
        // process and after a restart shown starts again from zero. ZARVO_HOME stays the same
        // across runs, so a restarted program reopens the same store.
        out_ = work_ + "/client-" + std::to_string(++runs_) + ".out";
        std::map<std::string, std::string> env;
        // The map keeps one value per name, so the assignments below replace any inherited value.
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["ZARVO_HOME"] = work_ + "/home";
        env["ZARVO_BUNDLE_DIR"] = work_ + "/bundle";
        env["ZARVO_PASSWORD"] = password_;
        env["QT_QPA_PLATFORM"] = "offscreen";
        // A fresh runtime folder per run, numbered like the output file.
        env["XDG_RUNTIME_DIR"] = work_ + "/runtime-" + std::to_string(runs_);
        std::vector<std::string> entries;
        for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program_, "--settings", work_ + "/settings.json", "--account", "alice",
                                         "--screens", work_ + "/screens"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdin reads /dev/null; stdout goes to out_ and stderr to out_ with .err appended, both
        // truncated at each run.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (out_ + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = ::posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn returns false at once; otherwise the run counts as started only when its
        // output shows the sign-in line within 90 seconds.
        if (rc != 0) return false;
        return waitFor([&] { return output().find("signed in as alice@") != std::string::npos; }, 90);
    }
    void killProgram(int signal) {
        // Sends the signal and reaps the child with a blocking waitpid; pid_ becomes -1 so a later
        // stopProgram does nothing.
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    void stopProgram() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // SIGTERM first, then up to 100 checks 50 ms apart, about five seconds, before falling
        // back to SIGKILL.
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        killProgram(SIGKILL);
    }
    std::string output() const {
        // Reads the whole file on each call, as it stands while the program may still be writing
        // it.
        std::ifstream in(out_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Bob's messages the running program has shown.
    int shown() const {
        const std::string text = output();
        int n = 0;
        // Counts every occurrence, resuming the search one character after the last match.
        for (size_t at = text.find("message from bob@"); at != std::string::npos;
             at = text.find("message from bob@", at + 1)) {
            ++n;
        }
        return n;
    }

    // Bob, a second real account, signed in with the service's login cookies.
    void signInBob() {
        // Bob is an XMPP client inside the test process, not a second program.
        bob_ = XmppImManager::create();
        auto target = std::make_shared<int>(0);
        // bobTarget_ keeps the registration's target alive for the fixture's life; the handler
        // sets bobOnline_ when login completes.
        bobTarget_ = target;
        bob_->addTarget(target, {"online:", [this](const XmppEventPayload&) { bobOnline_ = true; }},
                        XmppEventLoginComplate);
        bob_->setHostName("127.0.0.1");
        // Bob uses prosody's own port, not the relay's, so cutAll never reaches his connection.
        bob_->setPort(prosody_->port());
        bob_->setDomain(prosody_->domain());
        bob_->setAppVersion("1.0");
        bob_->setPlatform("IOS");
        bob_->setLoginType(1);
        bob_->xmppStack()->innerStream()->setTrustedCAFile(prosody_->caFile());
        // Cookies are issued from secret_ for the current time, the secret the prosody module
        // checks.
        const auto cookies = LoginTickets(secret_).cookiesFor("bob", std::time(nullptr));
        bob_->loginwithName("bob", Value{{"cookie", {{"q", cookies.q}, {"v", cookies.v}, {"t", cookies.t}}}}.dump());
        // Fails if bob is not online within 30 seconds, printing prosody's log tail.
        ASSERT_TRUE(waitFor([&] { return bobOnline_.load(); }, 30)) << prosody_->logTail();
    }
    // Bob's burst on a thread of its own; `sent` counts the messages written.
    std::thread burst(const std::string& prefix) {
        const std::string alice = "alice@" + prosody_->domain();
        // Runs on its own thread while the main thread watches the program; ids are the prefix
        // plus a four-digit index, so KILL-0042 carries the text KILL number 42, and sent_ counts
        // only sends that returned true.
        return std::thread([this, prefix, alice] {
            for (int i = 0; i < kBurst; ++i) {
                char id[32];
                std::snprintf(id, sizeof id, "%s-%04d", prefix.c_str(), i);
                if (bob_->sendMessageWithInfo(prefix + " number " + std::to_string(i), "", alice, id, 1, "")) ++sent_;
            }
        });
    }

    // rows minus distinct is the doubled figure: 1,003 rows with 1,000 distinct texts means 3
    // doubled.
    struct Stored {
        int rows = 0;      // rows of the burst
        int distinct = 0;  // different texts among them
    };
    // What alice's store holds of the burst, read from the file as another
    // program would (one that may roll back what a killed writer left).
    Stored stored(const std::string& prefix) const {
        Stored out;
        // The store lives under ZARVO_HOME, which is why it survives a restart.
        const std::string path = work_ + "/home/Documents/alice@" + prosody_->domain() + "/data.dat";
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            // If the store cannot be opened, for example before the program has created it, both
            // counts are zero.
            return out;
        }
        // Waits up to one second for the program's own locks on the file.
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* stmt = nullptr;
        const std::string sql =
            "select count(*), count(distinct Content) from IM_Message where MsgId like '" + prefix + "-%'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            out.rows = sqlite3_column_int(stmt, 0);
            out.distinct = sqlite3_column_int(stmt, 1);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }
    void report(const std::string& what, const Stored& at, int shownAt, const Stored& end) {
        // lost counts texts missing out of kBurst; doubled counts rows beyond one per text.
        const int lost = kBurst - end.distinct;
        const int doubled = end.rows - end.distinct;
        std::cout << what << ": " << kBurst << " sent, " << shownAt << " shown and " << at.distinct
                  << " stored when it happened; afterwards " << end.distinct << " stored: lost " << lost
                  << ", doubled " << doubled << std::endl;
        // The figures are also recorded as test properties, so they show in the test report.
        RecordProperty("lost", lost);
        RecordProperty("doubled", doubled);
    }

    TempHome home_;
    std::string program_;
    std::string work_;
    std::string routed_;
    // A fresh secret per fixture, shared by the prosody configuration, LoginService and bob's
    // LoginTickets.
    std::string secret_ = LoginTickets::newSecret();
    // Alice's password, registered with LoginService and handed to the program through
    // ZARVO_PASSWORD.
    std::string password_ = "al1ce-pass";
    LoginKeyPair keys_;
    std::unique_ptr<ProsodyServer> prosody_;
    std::unique_ptr<CuttableRelay> relay_;
    StandInService service_;
    std::unique_ptr<StandInFileStore> files_;
    std::unique_ptr<LoginService> login_;
    std::unique_ptr<ServiceAccounts> accounts_;
    std::shared_ptr<XmppImManager> bob_;
    std::shared_ptr<int> bobTarget_;
    std::atomic<bool> bobOnline_{false};
    // Written by the burst thread and read on the main thread, hence atomic.
    std::atomic<int> sent_{0};
    // -1 whenever no program is running.
    pid_t pid_ = -1;
    std::string out_;
    int runs_ = 0;
};

TEST_F(ZarvoRecoveryTest, AKillHalfWayThroughABurstLosesNothingAfterTheNextLogin) {
    ASSERT_TRUE(startProgram()) << output() << prosody_->logTail();
    signInBob();
    std::thread sender = burst("KILL");
    ASSERT_TRUE(waitFor([&] { return shown() >= kCutAfter; }, 120)) << shown() << " shown";
    // Taken just before the kill, for the report.
    const int shownAtKill = shown();
    killProgram(SIGKILL);
    // Read right after the kill, so it shows what the dead program had committed.
    const Stored atKill = stored("KILL");
    sender.join();
    ASSERT_EQ(sent_.load(), kBurst);
    // If every message were stored before the kill, nothing would be left to recover.
    EXPECT_LT(atKill.distinct, kBurst) << "the kill came after the burst";

    // The next login's sync brings back what prosody had handed the dead
    // program, and prosody's offline store the rest.
    ASSERT_TRUE(startProgram()) << output();
    // The outcome of this wait is not asserted, so the figures are reported even when it times
    // out; the expectations below decide.
    waitFor([&] { return stored("KILL").distinct == kBurst; }, 120);
    const Stored end = stored("KILL");
    report("kill -9 mid-burst, then a login", atKill, shownAtKill, end);
    EXPECT_EQ(end.distinct, kBurst) << "lost";
    EXPECT_EQ(end.rows, end.distinct) << "doubled";
}

TEST_F(ZarvoRecoveryTest, AConnectionCutHalfWayThroughABurstLosesNothingAfterTheReconnection) {
    ASSERT_TRUE(startProgram()) << output() << prosody_->logTail();
    signInBob();
    std::thread sender = burst("CUT");
    ASSERT_TRUE(waitFor([&] { return shown() >= kCutAfter; }, 120)) << shown() << " shown";
    const int shownAtCut = shown();
    // Only connections through the relay end, that is, the program's; bob keeps sending directly
    // to prosody.
    relay_->cutAll();
    const Stored atCut = stored("CUT");
    sender.join();
    ASSERT_EQ(sent_.load(), kBurst);

    // The program reconnects by itself and its sync after the login again
    // brings back what went to the dead connection.
    waitFor([&] { return stored("CUT").distinct == kBurst; }, 120);
    // No restart here: the relay accepts again, so the program's own reconnection is what brings
    // back the rest.
    const Stored end = stored("CUT");
    report("connection cut mid-burst, then the reconnection", atCut, shownAtCut, end);
    EXPECT_EQ(end.distinct, kBurst) << "lost";
    EXPECT_EQ(end.rows, end.distinct) << "doubled";
}

}  // namespace
