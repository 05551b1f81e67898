// The one-to-one chat screen on a conversation of 10,000 stored messages of
// mixed kinds, beside bare baselines measured in the same run:
//   BM_OpenChat/screen:0  the history request of a built screen to its first
//                         painted page (page query, rows, cells, paint)
//   BM_OpenChat/screen:1  the usual open: the request through the shell's
//                         ChatScreens to the first painted page, with the
//                         spare screen the program made ready while idle
//                         (after sign-in or the last open) bound to the
//                         conversation, pushed and painted
//   BM_OpenChat/screen:3  the first open: the usual open of a conversation no
//                         screen laid out before (as the first chat opened
//                         after a sign-in), so its texts are laid out
//   BM_OpenChat/screen:2  the cold open: no spare ready (as right after a
//                         sign-in, before the program was idle), the whole
//                         screen built, pushed, its page painted
//   BM_BarePage           the store's page query plus laying out the visible
//                         rows' texts with QTextLayout (the floor): the text
//                         messages whose rows the open showed in sight
//                         ("texts" counts them); back to back (pause:0) and
//                         after a pause like the opens' (pause:1)
//   BM_OpenBesideBare     the usual (screen:1) or first (screen:3) open and
//                         the bare work (after a pause) in pairs, so both
//                         run on the machine as it is at the time: medians
//                         of each and of the pairs' ratios
//   BM_PageHeights        the same query, then the chat's own text layout of
//                         the page's text rows for their heights (no widgets)
//   BM_ChatScroll         2,000 rows scrolled one by one; per row, and the
//                         longest step ("longest_frame_ms")
//   BM_BareTableScroll    the toolkit's table of plain labels, same rows
//   BM_Arrivals           1,000 messages arriving one per main-queue task
//                         while the chat is open; "longest_task_ms" is the
//                         longest task of the main queue (goal: < 16 ms)
// Only the visible rows (plus a few spare) have cells: "cells" counts them;
// "text_layouts" counts the message texts the screen laid out (each once).
// The open timings run the application's event loop with the main queue
// pumped by Qt, as the program does, and end when the window system's paint
// that showed a row of the new page ended (what the program queued behind
// that paint runs after it, and is not counted): nothing is forced to draw
// for the clock.
// The bare work has no window, no widgets and no paint, so the whole
// screen's figure also holds building its widgets and painting the window.
#include "../im/BenchHome.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/platform/ImManagerSetup.h"
#include "app/registry/ClassCatalog.h"
#include "app/registry/Zarvo.h"
#include "app/seams/PlaceholderScreen.h"
#include "chat/ChatLayer.h"
#include "chat/base/TextCellClass.h"
#include "chat/single/ImChatVC.h"
#include "chat/single/SingleChatScreens.h"
#include "general/markup/ChatFontSize.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/core/MainQueuePump.h"
#include "toolkit/screens/Window.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStyleFactory>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <tuple>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr int kStored = 10000;
constexpr int kScrolled = 2000;
constexpr int kArriving = 1000;
constexpr const char* kPeer = "bob@localhost";

QString mixedText(int i) {
    static const char* texts[] = {"See you at the meeting", "明天上午十点开会，记得带上新版设计稿", "好的 👍",
                                  "The build is green again after the fix 🎉", "晚上一起吃饭吗？",
                                  "Could you send me the file again, please?"};
    return QString::fromUtf8(texts[i % 6]) + " " + QString::number(i);
}

// The conversation: texts (Latin, Chinese, emoji), voice, red packets,
// contact cards and time rows, oldest first.
void storeConversation(IMDataManager& db) {
    const int64_t start = 1700000000;
    for (int i = 0; i < kStored; ++i) {
        const std::string id = "M" + std::to_string(i);
        int type = 1;
        std::string content = mixedText(i).toStdString();
        if (i % 25 == 0) {
            type = 101;
            content.clear();
        } else if (i % 17 == 0) {
            type = 2;
            content = R"({"HttpUrl":"voice/a.amr","FileName":"a","Seconds":4,"filepath":""})";
        } else if (i % 29 == 0) {
            type = 512;
            content = R"({"typestr":"恭喜发财","type":"红包","url":"http://127.0.0.1:1/p"})";
        }
        const int direction = i % 3 == 0 ? 0 : 1;
        db.insertMessageWihtMsgId(id, kPeer, direction ? kPeer : "alice@localhost", direction ? "alice@localhost" : kPeer,
                                  content, 1, type, direction ? 16 : 2, direction, start + i * 30, 1);
    }
}

// Notes the window system's first paint of a row once the chat holds its
// first page (rows of an earlier page do not count), and when that paint of
// the window ended: at the first other event after it (work queued behind
// the paint is not part of it).
class FirstRowPaint : public QObject {
public:
    explicit FirstRowPaint(ImChatVC* chat) : chat_(chat) {}
    bool painted = false;
    std::optional<std::chrono::steady_clock::time_point> paintEnded;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (painted) {
            if (!paintEnded && event->type() != QEvent::Paint) paintEnded = std::chrono::steady_clock::now();
            return false;
        }
        if (event->type() != QEvent::Paint) return false;
        if (chat_->messageList().size() < static_cast<size_t>(ImChatVC::kPageSize)) return false;
        // A row is mostly covered by its own parts, which get the paint.
        for (QObject* o = watched; o; o = o->parent()) {
            if (qobject_cast<toolkit::TableViewCell*>(o)) {
                painted = true;
                break;
            }
        }
        return false;
    }

private:
    ImChatVC* chat_;
};

struct World {
    World() {
        ImManagerSetup::install();
        // Made before any setting is written (its first run clears them).
        auto im = KX_IMManager::sharedInstance();
        // Nothing reaches past loopback: the servers are addresses nobody answers.
        ZarvoUserCacheManager::shareInstance().setAppObject(
            base::Value{{"baseaddess",
                         {{"xmpp", "127.0.0.1"}, {"domain", "localhost"}, {"apiurl", "http://127.0.0.1:1/api"},
                          {"fileurl", "http://127.0.0.1:1/file"}, {"xmppmport", "1"}, {"pubkey", "pub_key"}}}},
            KX_NavConfigManager::kNavConfigKey);
        KX_NavConfigManager::sharedInstance();
        im->updateNavigationConfig();
        im->saveUserInfoWithName("alice", "unused");
        im->initDB();
        storeConversation(*IMDataManager::shareInstance());
        // The user's own card, as the sync after login stores it.
        IMDataManager::shareInstance()->bulkInsertUserInfos(
            base::Value::array({base::Value{{"U", "alice"}, {"N", "Alice"}, {"D", "客服部"}},
                                base::Value{{"U", "bob"}, {"N", "Bob"}, {"D", "销售部"}}}));
        ChatLayer::install();
        screens = dynamic_cast<SingleChatScreens*>(&ChatScreens::shared());
        Zarvo::shareInstance().initConfiguration();
        window = std::make_unique<toolkit::Window>();
        window->resize(375, 667);
        nav = new ZarvoNavController(new PlaceholderScreen("Root", "消息"));
        window->setRootViewController(nav);
        window->show();
        settle();
        // Signed in, as the main tab tells the shell when it loads.
        ChatScreens::shared().prepareSpareChat();
    }
    // Not inlined, so a profile tells the timed work from the untimed.
    [[gnu::noinline]] static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            // Screens that left their container go, as the event loop lets them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            base::MainQueue::shared()->drain();
        }
    }
    // A chat asked of the shell, as the conversation list does, pushed on
    // the stack, its first page painted.
    [[gnu::noinline]] ImChatVC* open() { return timedOpen().first; }
    // The open and its time in milliseconds, from the request to the end of
    // the window's paint that showed the first page.
    [[gnu::noinline]] std::pair<ImChatVC*, double> timedOpen() {
        const auto start = std::chrono::steady_clock::now();
        auto* chat = qobject_cast<ImChatVC*>(ChatScreens::shared().makeChatVC(kPeer, "Bob"));
        nav->pushViewController(chat, false);
        const auto end = paintFirstPage(chat);
        return {chat, std::chrono::duration<double, std::milli>(end - start).count()};
    }
    // Runs the application's event loop, as the program does (the main
    // queue drained by Qt's loop), until the window system has painted a row
    // of the chat's first page: the paint a user waits for. Nothing is
    // forced to draw for the clock. Returns when that paint ended.
    [[gnu::noinline]] static std::chrono::steady_clock::time_point paintFirstPage(ImChatVC* chat) {
        FirstRowPaint watch(chat);
        qApp->installEventFilter(&watch);
        toolkit::MainQueuePump::install();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!watch.painted && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const auto returned = std::chrono::steady_clock::now();
        toolkit::MainQueuePump::uninstall();
        qApp->removeEventFilter(&watch);
        if (!watch.painted) std::fprintf(stderr, "the chat painted no row of its first page\n");
        return watch.paintEnded.value_or(returned);
    }
    [[gnu::noinline]] void close() {
        nav->popToRootViewControllerAnimated(false);
        settle();
        letBackgroundWorkEnd();
    }
    // What opening or leaving a chat starts on the global queue (clearing
    // the unread count) ends before the next timed request, as it would
    // for a person, who does not open a chat within milliseconds of another.
    [[gnu::noinline]] static void letBackgroundWorkEnd() {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        settle();
    }
    // Runs the application's event loop, as a person leaves the program
    // idle between two chats, until the program's own idle call has made
    // the spare chat screen ready (nothing here builds it).
    [[gnu::noinline]] void idleUntilSpareReady() {
        toolkit::MainQueuePump::install();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!screens->spareChat() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        toolkit::MainQueuePump::uninstall();
        settle();
        if (!screens->spareChat()) std::fprintf(stderr, "the program made no spare chat screen\n");
    }
    BenchHome home{"zarvo-chatbench"};
    SingleChatScreens* screens = nullptr;
    std::unique_ptr<toolkit::Window> window;
    ZarvoNavController* nav = nullptr;
};

// The text messages whose rows an open showed in sight: the texts the bare
// work lays out.
std::unordered_set<std::string> textsInSight;

void noteTextsInSight(ImChatVC* chat) {
    textsInSight.clear();
    for (const auto& path : chat->tableView()->indexPathsForVisibleRows()) {
        const MessagePtr& message = chat->messageList().at(static_cast<size_t>(path.row));
        if (message->messageType == 1) textsInSight.insert(message->messageId());
    }
}

// Made once and never destroyed: its widgets and managers outlive the
// benchmarks, and the process ends without tearing them down.
World* theWorld = nullptr;

World& world() {
    if (!theWorld) theWorld = new World;
    return *theWorld;
}

void BM_OpenChat(benchmark::State& state) {
    World& w = world();
    const int64_t kind = state.range(0);
    size_t cells = 0;
    size_t layouts = 0;
    if (kind == 2) ChatScreens::shared().dropSpareChat();
    for (auto _ : state) {
        if (kind == 1 || kind == 3) {
            w.idleUntilSpareReady();
            if (kind == 3) w.screens->keptLayouts().clear();
        }
        ImChatVC* chat = nullptr;
        double ms = 0;
        if (kind != 0) {
            std::tie(chat, ms) = w.timedOpen();
        } else {
            chat = w.open();
            World::letBackgroundWorkEnd();
            const auto start = std::chrono::steady_clock::now();
            chat->loadData();
            ms = std::chrono::duration<double, std::milli>(World::paintFirstPage(chat) - start).count();
        }
        state.SetIterationTime(ms * 1e-3);
        cells = chat->tableView()->cellsAdopted();
        layouts = chat->textLayoutCount();
        if (kind != 0) noteTextsInSight(chat);
        w.close();
    }
    if (kind == 2) ChatScreens::shared().prepareSpareChat();
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["text_layouts"] = static_cast<double>(layouts);
}
BENCHMARK(BM_OpenChat)->Arg(0)->Arg(1)->Arg(3)->Arg(2)->ArgNames({"screen"})->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare work: the page query, then the texts the open showed in sight
// laid out with QTextLayout at the bubble's width.
[[gnu::noinline]] double barePage(IMDataManager& db, const QFont& font) {
    const base::Value rows = db.getMgsListBySessionIdWithLimitWihtOffset(kPeer, ImChatVC::kPageSize, 0);
    double height = 0;
    for (const auto& row : rows) {
        if (!textsInSight.count(row["MsgId"].get<std::string>())) continue;
        QTextLayout layout(QString::fromStdString(row["Content"].get<std::string>()), font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(240);
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

QFont bareFont() {
    return toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 2);
}

void noteTextsInSightOnce() {
    if (!textsInSight.empty()) return;
    // Shown by an open of the conversation, when no benchmark did one.
    World& w = world();
    noteTextsInSight(w.open());
    w.close();
}

// pause:0 runs the bare work back to back, every cache warm from the
// iteration before; pause:1 starts each iteration after a pause like the one
// before each open (30 ms asleep, then the event loop run), so the
// processor's caches are about as cold as they are for an open.
void BM_BarePage(benchmark::State& state) {
    world();
    auto db = IMDataManager::shareInstance();
    const QFont font = bareFont();
    const bool pause = state.range(0) != 0;
    noteTextsInSightOnce();
    for (auto _ : state) {
        if (pause) {
            state.PauseTiming();
            World::letBackgroundWorkEnd();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(barePage(*db, font));
    }
    state.counters["texts"] = static_cast<double>(textsInSight.size());
}
BENCHMARK(BM_BarePage)->Arg(0)->Arg(1)->ArgNames({"pause"})->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// An open (screen:1 the usual, screen:3 the first, as for BM_OpenChat) and
// the bare work in pairs, one right after the other, so both see the machine
// in the same state: the time is the open's; the counters are the medians of
// the opens, of the bare work (after the close's pause, as pause:1) and of
// each pair's ratio.
void BM_OpenBesideBare(benchmark::State& state) {
    World& w = world();
    const bool first = state.range(0) == 3;
    auto db = IMDataManager::shareInstance();
    const QFont font = bareFont();
    noteTextsInSightOnce();
    std::vector<double> opens, bares, ratios;
    for (auto _ : state) {
        w.idleUntilSpareReady();
        if (first) w.screens->keptLayouts().clear();
        const double open = w.timedOpen().second;
        w.close();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(barePage(*db, font));
        const double bare = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(open * 1e-3);
        opens.push_back(open);
        bares.push_back(bare);
        ratios.push_back(open / bare);
    }
    state.counters["open_ms"] = median(opens);
    state.counters["bare_ms"] = median(bares);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_OpenBesideBare)->Arg(1)->Arg(3)->ArgNames({"screen"})->UseManualTime()->Unit(benchmark::kMillisecond);

// The screen's own part of what the bare does, without widgets: the same
// page query, then each text row laid out as the chat's text cell does for
// its height (markup, attributed text, typesetting at the bubble width).
void BM_PageHeights(benchmark::State& state) {
    world();
    auto db = IMDataManager::shareInstance();
    const auto cls = TextCellClass::current();
    for (auto _ : state) {
        const base::Value rows = db->getMgsListBySessionIdWithLimitWihtOffset(kPeer, ImChatVC::kPageSize, 0);
        double height = 0;
        for (const auto& row : rows) {
            const MessagePtr message = KX_IMManager::messageFromStoreRow(row);
            if (message->messageType != 1) continue;
            height += cls->getCellCacheByMessage(*message)->CellSize.height();
        }
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_PageHeights)->Unit(benchmark::kMillisecond);

void perRow(benchmark::State& state, int rows) {
    state.counters["us_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * rows * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChatScroll(benchmark::State& state) {
    World& w = world();
    ImChatVC* chat = w.open();
    while (chat->messageList().size() < static_cast<size_t>(kScrolled)) {
        chat->loadOlderPage();
        base::MainQueue::shared()->runUntil([&] { return !chat->isLoadingOlderPage(); }, 10);
    }
    toolkit::TableView* table = chat->tableView();
    double longest = 0;
    for (auto _ : state) {
        for (int r = 0; r < kScrolled; ++r) {
            const auto start = std::chrono::steady_clock::now();
            table->scrollToRowAtIndexPath({0, r}, toolkit::TableView::ScrollPosition::Top, false);
            table->viewport()->repaint();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        table->setContentOffset(QPointF(0, 0));
        state.ResumeTiming();
    }
    perRow(state, kScrolled);
    state.counters["longest_frame_ms"] = longest;
    state.counters["cells"] = static_cast<double>(table->cellsAdopted());
    w.close();
}
BENCHMARK(BM_ChatScroll)->Unit(benchmark::kMillisecond);

class PlainRows : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    int numberOfRowsInSection(toolkit::TableView&, int) override { return kScrolled; }
    double heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& p) override { return 44 + (p.row % 3) * 20; }
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& t, const toolkit::IndexPath& p) override {
        auto* cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = new toolkit::TableViewCell("row");
        cell->textLabel()->setText(mixedText(p.row));
        return cell;
    }
};

void BM_BareTableScroll(benchmark::State& state) {
    PlainRows rows;
    toolkit::TableView table;
    table.resize(375, 563);
    table.show();
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    QApplication::processEvents();
    double longest = 0;
    for (auto _ : state) {
        for (int r = 0; r < kScrolled; ++r) {
            const auto start = std::chrono::steady_clock::now();
            table.scrollToRowAtIndexPath({0, r}, toolkit::TableView::ScrollPosition::Top, false);
            table.viewport()->repaint();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        table.setContentOffset(QPointF(0, 0));
        state.ResumeTiming();
    }
    perRow(state, kScrolled);
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_BareTableScroll)->Unit(benchmark::kMillisecond);

void BM_Arrivals(benchmark::State& state) {
    World& w = world();
    int next = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ImChatVC* chat = w.open();
        base::MainQueue::shared()->resetLongestTask();
        state.ResumeTiming();
        for (int i = 0; i < kArriving; ++i, ++next) {
            auto message = std::make_shared<Message>();
            message->setMessageId("A" + std::to_string(next));
            message->messageType = 1;
            message->messageDirection = 1;
            message->messageState = 16;
            message->from = kPeer;
            message->message = mixedText(next).toStdString();
            // Each message is announced by a task of its own, as the IM manager does.
            base::MainQueue::shared()->async([message] {
                base::NotificationCenter::defaultCenter().post(
                    ImNotifications::messageNotification(ImNotifications::kNotificationMessageUpdate, kPeer, message));
            });
        }
        base::MainQueue::shared()->runUntil([&] {
            QApplication::processEvents();
            return chat->messageList().size() >= static_cast<size_t>(ImChatVC::kPageSize + kArriving);
        }, 30);
        state.PauseTiming();
        longest = std::max(longest, base::MainQueue::shared()->longestTask() * 1000);
        w.close();
        state.ResumeTiming();
    }
    state.counters["longest_task_ms"] = longest;
}
BENCHMARK(BM_Arrivals)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    base::MainQueue::shared()->drain();
    // The world is not torn down, so its home would stay behind in /tmp.
    if (theWorld) {
        std::error_code ignored;
        std::filesystem::remove_all(theWorld->home.root(), ignored);
    }
    std::_Exit(0);
}
