/*
 * Tests the toolkit's platform layer: the pump that runs base::MainQueue work on the GUI thread,
 * the refusal of widget calls made from other threads, services that record what the screens ask
 * of the desktop (URLs, badge, sounds, termination, application state), the translation of Qt's
 * standard text menus, and the search for URL scheme handlers in desktop files. Several of these
 * hold process-wide state, so each test undoes what it sets up: it uninstalls the pump, removes
 * its observer, stops following windows and uninstalls the translations. Each scheme handler case
 * builds its own temporary folder and passes only its paths, so no desktop files outside it are
 * read by the lookup.
 */
#include "base/MainQueue.h"
#include "base/Reachability.h"
#include "qtsupport/ScreenTest.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/MainQueuePump.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/platform/ApplicationBadge.h"
#include "toolkit/platform/ApplicationState.h"
#include "toolkit/platform/ApplicationTerminator.h"
#include "toolkit/platform/Feedback.h"
#include "toolkit/platform/QtTranslations.h"
#include "toolkit/platform/SchemeHandlers.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/NavigationController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

using PlatformTest = qttest::ScreenTest;

// Four threads queue 500 tasks each, 2000 in all; with the pump installed, ordinary Qt event
// processing must run every one of them on the GUI thread.
TEST_F(PlatformTest, ThePumpRunsTheMainQueueOnTheGuiThreadWithoutADrainByHand) {
    // Installed before any task is queued.
    toolkit::MainQueuePump::install();
    std::atomic<int> ran{0};
    std::atomic<int> offGui{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                base::MainQueue::shared()->async([&] {
                    if (!toolkit::isGuiThread()) ++offGui;
                    ++ran;
                });
        });
    // Joining first means every task is queued before the loop starts waiting for them.
    for (auto& w : workers) w.join();
    // Only Qt's event delivery runs here, as the application's loop would.
    QElapsedTimer timer;
    timer.start();
    while (ran < 2000 && timer.elapsed() < 30000) QCoreApplication::processEvents();
    // Uninstalled before the checks, so a failed expectation still leaves the pump removed for
    // later tests.
    toolkit::MainQueuePump::uninstall();
    EXPECT_EQ(ran, 2000);
    // Any task that ran on another thread would have raised this count.
    EXPECT_EQ(offGui, 0);
    EXPECT_FALSE(toolkit::MainQueuePump::isInstalled());
}

// Toolkit widget calls from another thread throw std::logic_error naming the call, and change
// nothing.
TEST_F(PlatformTest, WidgetCallsOffTheGuiThreadAreRefused) {
    auto* window = makeWindow();
    auto* nav = new toolkit::NavigationController(new toolkit::ViewController);
    window->setRootViewController(nav);
    auto* table = new toolkit::TableView(window);
    std::string refused;
    // The worker joins both messages, the second prefixed with '|', so the checks below can find
    // each in one string.
    std::thread worker([&] {
        try {
            nav->pushViewController(new toolkit::ViewController, false);
        } catch (const std::logic_error& e) {
            refused += e.what();
        }
        try {
            table->reloadData();
        } catch (const std::logic_error& e) {
            refused += std::string("|") + e.what();
        }
    });
    worker.join();
    EXPECT_NE(refused.find("pushViewController"), std::string::npos) << refused;
    // The reloadData message has the exact form "widget call off the GUI thread: <call>".
    EXPECT_NE(refused.find("|widget call off the GUI thread: reloadData"), std::string::npos) << refused;
    // The refused push left only the root on the stack.
    EXPECT_EQ(nav->viewControllers().size(), 1);
}

TEST_F(PlatformTest, ServicesRecordWhatTheScreensAskOfTheDesktop) {
    auto* window = makeWindow();
    // A valid URL is accepted and recorded; an empty one is refused and not recorded.
    EXPECT_TRUE(toolkit::UrlOpener::openURL(QUrl("https://example.com/update?v=2")));
    EXPECT_FALSE(toolkit::UrlOpener::openURL(QUrl()));
    EXPECT_EQ(toolkit::UrlOpener::opened(), QList<QUrl>{QUrl("https://example.com/update?v=2")});

    toolkit::ApplicationBadge::setNumber(3);
    // The badge number appears in parentheses after the window title; setting 0 removes it.
    EXPECT_EQ(window->windowTitle(), "Zarvo (3)");
    toolkit::ApplicationBadge::setNumber(0);
    EXPECT_EQ(window->windowTitle(), "Zarvo");

    toolkit::Feedback::playSound("in.caf");
    toolkit::Feedback::vibrate();
    // Feedback keeps one entry per call in call order: "sound:<name>" or "vibrate".
    EXPECT_EQ(toolkit::Feedback::events(), (QStringList{"sound:in.caf", "vibrate"}));

    toolkit::ApplicationTerminator::terminate(0);
    // The test carries on after terminate(0), and requestedStatus reads back the status that was
    // asked for.
    EXPECT_EQ(toolkit::ApplicationTerminator::requestedStatus(), 0);

    // The application's life as a phone's delegate hears it.
    std::vector<toolkit::ApplicationState::Event> events;
    // addObserver returns an id that removeObserver takes back.
    const int id = toolkit::ApplicationState::addObserver([&](auto e) { events.push_back(e); });
    // Going inactive gives WillResignActive then DidEnterBackground; going active again gives
    // WillEnterForeground then DidBecomeActive.
    toolkit::ApplicationState::setActive(false);
    toolkit::ApplicationState::setActive(false);  // no change, no news
    toolkit::ApplicationState::setActive(true);
    toolkit::ApplicationState::removeObserver(id);
    using E = toolkit::ApplicationState::Event;
    EXPECT_EQ(events, (std::vector<E>{E::WillResignActive, E::DidEnterBackground,
                                      E::WillEnterForeground, E::DidBecomeActive}));
    EXPECT_TRUE(toolkit::ApplicationState::isActive());
    // The shared Reachability reports the network reachable.
    EXPECT_TRUE(base::Reachability::shared().isReachable());
}

// A plain TEST without the screen fixture, using real windows: minimising counts as the
// background, while focus moving to another window of the application does not.
TEST(ApplicationStateTest, AMinimisedWindowIsTheBackgroundALostFocusIsNot) {
    using E = toolkit::ApplicationState::Event;
    // Turned on with no argument here and off with false at the end of the test.
    toolkit::ApplicationState::followWindows();
    QWidget window;
    window.resize(200, 100);
    window.show();
    // settle lets the window system's events arrive before the state is read.
    qttest::ScreenDriver::settle();
    ASSERT_TRUE(toolkit::ApplicationState::isActive());
    std::vector<E> events;
    const int id = toolkit::ApplicationState::addObserver([&](auto e) { events.push_back(e); });

    // Another window takes the focus: still in the foreground.
    QWidget other;
    other.show();
    other.activateWindow();
    qttest::ScreenDriver::settle();
    other.hide();
    qttest::ScreenDriver::settle();
    // Neither focus moving to the other window nor hiding it produced an event.
    EXPECT_TRUE(events.empty());

    window.showMinimized();
    qttest::ScreenDriver::settle();
    EXPECT_FALSE(toolkit::ApplicationState::isActive());
    window.showNormal();
    qttest::ScreenDriver::settle();
    EXPECT_TRUE(toolkit::ApplicationState::isActive());
    // Hiding the window and showing it again gives a second full cycle.
    window.hide();
    qttest::ScreenDriver::settle();
    window.show();
    qttest::ScreenDriver::settle();
    toolkit::ApplicationState::removeObserver(id);
    toolkit::ApplicationState::followWindows(false);
    // Two full cycles: the first from minimise and restore, the second from hide and show.
    EXPECT_EQ(events, (std::vector<E>{E::WillResignActive, E::DidEnterBackground, E::WillEnterForeground, E::DidBecomeActive,
                                      E::WillResignActive, E::DidEnterBackground, E::WillEnterForeground, E::DidBecomeActive}));
}

// The standard menus of text fields speak the screens' language; without
// the translations they stay English and nothing else changes.
TEST_F(PlatformTest, TextFieldMenusAreInChineseOnceQtsTranslationsAreInstalled) {
    // Builds the standard context menu of a QLineEdit or a QTextEdit and joins the texts of its
    // non-separator actions with '|'.
    const auto menuTexts = [](QWidget* field) {
        QStringList texts;
        std::unique_ptr<QMenu> menu;
        if (auto* line = qobject_cast<QLineEdit*>(field)) menu.reset(line->createStandardContextMenu());
        else menu.reset(static_cast<QTextEdit*>(field)->createStandardContextMenu());
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) texts << action->text();
        return texts.join('|');
    };
    QLineEdit line;
    QTextEdit edit;
    line.setText("abc");
    edit.setPlainText("abc");

    // Installing from a folder with no translations fails and the menus stay English.
    EXPECT_FALSE(toolkit::QtTranslations::install(QDir::tempPath() + "/no-translations-here"));
    EXPECT_TRUE(menuTexts(&line).contains("Paste"));

    // Installing from the default location must succeed; the failure message names the package
    // that supplies the files.
    ASSERT_TRUE(toolkit::QtTranslations::install()) << "qt6-translations-l10n is not installed";
    // A second install still reports success.
    EXPECT_TRUE(toolkit::QtTranslations::install());
    for (QWidget* field : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&edit)}) {
        const QString texts = menuTexts(field);
        // The Chinese texts for paste and copy must appear in both kinds of field.
        EXPECT_TRUE(texts.contains(QString::fromUtf8("粘贴"))) << texts.toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8("复制"))) << texts.toStdString();
        EXPECT_FALSE(texts.contains("Paste")) << texts.toStdString();
    }

    // After uninstall the menus are English again.
    toolkit::QtTranslations::uninstall();
    EXPECT_FALSE(toolkit::QtTranslations::installed());
    EXPECT_TRUE(menuTexts(&edit).contains("Paste"));
}

}  // namespace

namespace {

// Where a desktop says it has a program for "tel:" links.
struct HandlerCase {
    // Used as the test's name suffix and as its printed form.
    const char* name;
    const char* file;  // relative to a fresh folder
    // Written as the whole content of that file.
    const char* text;
    // Whether a "tel" handler should be found.
    bool handled;
};

// Makes gtest print a case as its name instead of its raw bytes.
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class SchemeHandlerTest : public ::testing::TestWithParam<HandlerCase> {};

// Writes one file into a fresh temporary folder, then asks for a "tel" handler given that folder's
// applications directory and its mimeapps.list.
TEST_P(SchemeHandlerTest, ATelephoneHandlerIsFoundWhereTheDesktopDeclaresIt) {
    const HandlerCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.path() + "/" + c.file;
    // Creates parent folders such as applications/ for the file.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.text);
    file.close();
    const QString applications = root.path() + "/applications";
    // For the mimeapps.list cases the applications folder does not exist, so only the list file
    // can answer.
    EXPECT_EQ(toolkit::SchemeHandlers::hasHandler("tel", {applications}, {root.path() + "/mimeapps.list"}), c.handled);
    // No case declares "sip", so this is false for every case and shows that the lookup matches
    // the scheme named.
    EXPECT_FALSE(toolkit::SchemeHandlers::hasHandler("sip", {applications}, {root.path() + "/mimeapps.list"}));
}

// Five cases: a desktop entry listing the tel scheme, an entry for mailto only, a default
// application in mimeapps.list, a removed association alone (which counts as no handler), and an
// entry in mimeinfo.cache. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Desktop, SchemeHandlerTest,
    ::testing::Values(
        HandlerCase{"ApplicationEntry", "applications/org.example.Dialer.desktop",
                    "[Desktop Entry]\nName=Dialer\nExec=dialer %u\nMimeType=text/plain;x-scheme-handler/tel;\n", true},
        HandlerCase{"EntryOfAnotherScheme", "applications/mail.desktop",
                    "[Desktop Entry]\nName=Mail\nMimeType=x-scheme-handler/mailto;\n", false},
        HandlerCase{"DefaultApplication", "mimeapps.list", "[Default Applications]\nx-scheme-handler/tel=dialer.desktop\n", true},
        HandlerCase{"RemovedAssociationOnly", "mimeapps.list", "[Removed Associations]\nx-scheme-handler/tel=dialer.desktop\n",
                    false},
        HandlerCase{"MimeCache", "applications/mimeinfo.cache", "[MIME Cache]\nx-scheme-handler/tel=dialer.desktop;\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
