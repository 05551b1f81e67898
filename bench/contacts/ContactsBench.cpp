// The chat tab over a large store: 1,000 conversations over 200,000
// messages.
//
// BM_FirstPaintedChatTab: from making the tab until it has its rows and has
// been painted once, beside the bare work in the same run: the store's
// conversation query plus the text layout of the rows that fit on screen.
// Goal: at most 1.5 times the bare work. Fifteen alternating rounds, the
// median and the best of each (on a loaded machine the tab's two thread
// hand-overs wait for a processor, which the bare work never does). As in
// the application, where the tab is made inside the main window that
// already shows (the sign-in screen was in it), each round's tab is made
// inside one window shown once before the rounds.
//
// BM_IncomingBurst: 1,000 incoming messages spread over 100 conversations,
// raised as the XMPP layer raises them, with the tab shown and its list
// rebuilt as they come; reports the rows laid out again per message and the
// longest task on the main queue (goal: under one frame, 16 ms).
#include "im/BenchHome.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/session/SessionCellV2.h"
#include "contacts/session/SessionView.h"

#include "general/markup/ChatFontSize.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/facade/XmppEventPayload.h"
#include "xmpp/facade/XmppEventRegistry.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/MainQueuePump.h"
#include "toolkit/lists/TableView.h"

#include "base/Clock.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/SystemClock.h"

#include <QApplication>
#include <QPixmap>
#include <QStyleFactory>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using base::Value;

namespace {

constexpr int kConversations = 1000;
constexpr int kPerConversation = 200;
constexpr int kBurst = 1000;
constexpr int kBurstConversations = 100;

double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string user(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "u%04d", i);
    return name;
}

// alice signed in (her store open) with the large store filled.
struct Account {
    std::unique_ptr<BenchHome> home = std::make_unique<BenchHome>("zarvo-contactsbench");
    std::shared_ptr<XmppImManager> facade = XmppImManager::create();
    std::unique_ptr<KX_NavConfigManager> nav;
    std::shared_ptr<KX_IMManager> manager;

    Account() {
        auto& settings = ZarvoUserCacheManager::shareInstance();
        settings.setAppObject(1, "kClearCacheCheck");
        settings.setAppObject(Value{{"baseaddess", {{"xmpp", "127.0.0.1"}, {"domain", "localhost"}, {"xmppmport", "1"}}}},
                              KX_NavConfigManager::kNavConfigKey);
        nav = std::make_unique<KX_NavConfigManager>();
        KX_IMManager::Dependencies deps;
        deps.xmpp = facade;
        deps.navConfig = nav.get();
        manager = KX_IMManager::create(deps);
        manager->saveUserInfoWithName("alice", "secret");
        manager->initDB();
        ContactsIm::setManager(manager);
        fill();
    }
    ~Account() {
        ContactsIm::setManager(nullptr);
        manager->shutdown();
        base::MainQueue::shared()->drain();
        if (auto db = IMDataManager::shareInstance()) db->closeDataBase();
    }

    void fill() {
        auto db = IMDataManager::shareInstance();
        Value users = Value::array();
        for (int c = 0; c < kConversations; ++c) users.push_back(Value{{"U", user(c)}, {"N", "同事" + std::to_string(c)}, {"D", ""}});
        db->bulkInsertUserInfos(users);
        const int64_t start = 1700000000;
        for (int c = 0; c < kConversations; ++c) {
            const std::string jid = user(c) + "@localhost";
            Value rows = Value::array();
            std::string last;
            for (int m = 0; m < kPerConversation; ++m) {
                last = "m" + std::to_string(c) + "-" + std::to_string(m);
                const bool received = m % 2 == 0;
                rows.push_back(Value{{"MsgId", last}, {"SessionId", jid}, {"From", received ? jid : "alice@localhost"},
                                     {"To", received ? "alice@localhost" : jid}, {"Content", "第" + std::to_string(m) + "条消息"},
                                     {"Platform", 0}, {"MsgType", 1}, {"MsgState", 16}, {"MsgDirection", received ? 1 : 0},
                                     {"MsgDateTime", start + c * 1000 + m}, {"ReadedTag", 0}});
            }
            db->bulkInsertMessage(rows);
            db->insertSessionWithSessionId(jid, jid, last, start + c * 1000 + kPerConversation, 1);
        }
    }
};

// Runs the window system's events, the main queue's drains among them, as
// the application's event loop does, until `done`.
double runUntil(const std::function<bool()>& done, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    QTimer tick;
    tick.start(2);
    while (!done() && secondsSince(start) < seconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return secondsSince(start);
}

// Notes the paint of a conversation row.
class RowPaintWatch : public QObject {
public:
    bool painted = false;
    int otherPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // A row is mostly covered by its opaque parts, which get the
            // paint instead of the row itself.
            for (QObject* o = watched; o; o = o->parent()) {
                if (qobject_cast<SessionCellV2*>(o)) {
                    painted = true;
                    return false;
                }
            }
            ++otherPaints;
        }
        return false;
    }
};

// From making the tab until the window system has painted one of its rows
// (the paint a user sees; rows exist only once the list is in). Nothing
// else is drawn for the clock: a forced render into a picture of its own
// would add work no user waits for.
double firstPaint(QWidget& window) {
    RowPaintWatch watch;
    qApp->installEventFilter(&watch);
    const auto start = std::chrono::steady_clock::now();
    auto view = std::make_unique<SessionView>(&window);
    view->setGeometry(0, 0, 375, 620);
    view->show();
    runUntil([&] { return watch.painted; }, 60);
    const double elapsed = secondsSince(start);
    qApp->removeEventFilter(&watch);
    if (!watch.painted || view->recentContactArray().empty())
        std::fprintf(stderr, "the tab painted no rows (%zu rows, other paints %d)\n", view->recentContactArray().size(),
                     watch.otherPaints);
    // The next round starts from the window without a tab, painted.
    view.reset();
    runUntil([] { return false; }, 0.02);
    return elapsed;
}

// The main window the tabs show in, shown and painted once.
class HostWindow {
public:
    HostWindow() {
        window_.resize(375, 620);
        window_.show();
        runUntil([this] { return window_.isVisible() && window_.windowHandle() && window_.windowHandle()->isExposed(); }, 10);
        runUntil([] { return false; }, 0.05);
    }
    QWidget& operator*() { return window_; }

private:
    QWidget window_;
};

// The bare work: the store's list and the text of the rows that fit.
double bareWork() {
    const auto start = std::chrono::steady_clock::now();
    const Value rows = IMDataManager::shareInstance()->getSessionListWithSingleChatType(1);
    const double f = ChatFontSize::currentFontSize();
    const int visible = static_cast<int>(620 / SessionCellV2::getCellHeight()) + 1;
    const QFont nameFont = toolkit::Fonts::systemFont(f);
    const QFont previewFont = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", f - 4);
    const QFont timeFont = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", f - 6);
    for (int i = 0; i < visible && i < static_cast<int>(rows.size()); ++i) {
        const Value& row = rows[static_cast<size_t>(i)];
        for (const auto& [text, font] : {std::pair{row.value("Name", std::string()), nameFont},
                                        std::pair{row.value("Content", std::string()), previewFont},
                                        std::pair{std::string("12-25"), timeFont}}) {
            QTextLayout layout(QString::fromStdString(text), font);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) line.setLineWidth(230);
            layout.endLayout();
            benchmark::DoNotOptimize(layout.boundingRect());
        }
    }
    return secondsSince(start);
}

void BM_FirstPaintedChatTab(benchmark::State& state) {
    base::Logger::shared().setLevel(base::LogLevel::Error);
    Account account;
    HostWindow window;
    // Warm both paths once (fonts, statements), then alternate.
    firstPaint(*window);
    bareWork();
    std::vector<double> tab;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int round = 0; round < 15; ++round) {
            tab.push_back(firstPaint(*window));
            bare.push_back(bareWork());
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double tabBest = *std::min_element(tab.begin(), tab.end());
    const double bareBest = *std::min_element(bare.begin(), bare.end());
    state.counters["tab_ms"] = median(tab) * 1000;
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["tab_to_bare"] = median(tab) / median(bare);
    state.counters["best_tab_ms"] = tabBest * 1000;
    state.counters["best_bare_ms"] = bareBest * 1000;
    state.counters["best_tab_to_bare"] = tabBest / bareBest;
}

void BM_IncomingBurst(benchmark::State& state) {
    base::Logger::shared().setLevel(base::LogLevel::Error);
    Account account;
    auto main = base::MainQueue::shared();
    for (auto _ : state) {
        auto view = std::make_unique<SessionView>();
        view->resize(375, 620);
        view->show();
        runUntil([&] { return !view->isRebuilding(); }, 60);
        QCoreApplication::processEvents();
        const uint64_t layoutsBefore = SessionCellV2::layoutCount();
        main->resetLongestTask();
        const auto start = std::chrono::steady_clock::now();
        const double now = base::Clock::shared()->now();
        for (int i = 0; i < kBurst; ++i) {
            const int conversation = (i * 37) % kBurstConversations;
            account.facade->registry().raise(
                XmppEventChatMsg,
                XmppEventPayload{Value{{"fromId", user(conversation)}, {"domain", "localhost"}, {"msg", "新消息 " + std::to_string(i)},
                                       {"stamp", now + i * 0.001}, {"direction", 1}, {"msgId", "burst-" + std::to_string(i)},
                                       {"payformType", 0}, {"msgType", 1}, {"extendInfo", ""}, {"autoReply", "false"},
                                       {"chatId", ""}},
                                 nullptr});
            if (i % 50 == 0) {
                QCoreApplication::processEvents();
                main->drain();
            }
        }
        // Every message stored, then the list's last rebuild.
        runUntil([&] { return IMDataManager::shareInstance()->getMsgsByMsgId("burst-" + std::to_string(kBurst - 1)).is_object(); },
                 120);
        runUntil([] { return false; }, SessionView::kRebuildPause + 0.3);
        runUntil([&] { return !view->isRebuilding(); }, 60);
        const double elapsed = secondsSince(start);
        const auto& rows = view->recentContactArray();
        // The burst's conversations on top (their messages share a second,
        // so their order among themselves is the store's).
        bool moved = rows.size() >= static_cast<size_t>(kBurstConversations);
        for (int r = 0; moved && r < kBurstConversations; ++r) {
            const std::string jid = rows[static_cast<size_t>(r)].value("XmppId", std::string());
            moved = jid.size() > 5 && std::stoi(jid.substr(1, 4)) < kBurstConversations;
        }
        if (!moved) {
            std::fprintf(stderr, "top row %s, %zu rows\n", rows.empty() ? "none" : rows.front().value("XmppId", std::string()).c_str(),
                         rows.size());
            state.SkipWithError("the list did not take the messages in");
        }
        state.counters["messages"] = kBurst;
        state.counters["burst_s"] = elapsed;
        state.counters["layouts_per_message"] =
            static_cast<double>(SessionCellV2::layoutCount() - layoutsBefore) / kBurst;
        state.counters["longest_main_task_ms"] = main->longestTask() * 1000;
    }
}

}  // namespace

BENCHMARK(BM_FirstPaintedChatTab)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncomingBurst)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    base::Clock::setShared(std::make_shared<base::SystemClock>());
    toolkit::MainQueuePump::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    toolkit::MainQueuePump::uninstall();
    return 0;
}
