// The main() of every Qt test program: one QApplication on the offscreen
// platform (unless a display platform is asked for), Fusion style and a
// pinned font so every machine lays text out alike, the virtual clock as the
// project's clock, and platform services that only record.
#include "qtsupport/EndOfRun.h"

#include "base/BackgroundWork.h"
#include "base/Clock.h"
#include "base/VirtualClock.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/MainQueuePump.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/platform/PlatformMode.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyleFactory>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A backstop for tests that do not use ScreenTest: a missing picture fails
// the run even when no fixture looked.
class MissingArtworkListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const QStringList missing = toolkit::ImageBundle::shared().takeMissing();
        if (missing.isEmpty()) return;
        failed = true;
        std::fprintf(stderr, "%s.%s asked for pictures missing from the artwork: %s\n",
                     info.test_suite_name(), info.name(), qPrintable(missing.join(", ")));
    }
    bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // A folder that does not exist yet: Qt makes it with the mode it wants.
        const QString dir = QDir::tempPath() + QStringLiteral("/zarvo-xdg-%1").arg(::getpid());
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
        qttest::removeAtEndOfRun(dir.toStdString());
    }
    // Web views (later layers) run Chromium, which refuses its sandbox as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font(toolkit::Fonts::uiFamily());
    font.setPixelSize(14);
    QApplication::setFont(font);
    base::Clock::setShared(std::make_shared<base::VirtualClock>());
    toolkit::PlatformMode::setRecordOnly(true);

    auto* listener = new MissingArtworkListener;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    int rc = RUN_ALL_TESTS();
    if (listener->failed && rc == 0) rc = 1;
    // What the last test left running ends before the process tears its
    // static objects and libraries down under it.
    base::BackgroundWork::waitUntilIdle(10);
    toolkit::MainQueuePump::uninstall();
    // The queues' worker threads stay alive to the end. Qt frees what it
    // keeps for such threads among its static objects, and the threads free
    // it again when they end: a test program ends here, with its report
    // written, and leaves static teardown out.
    qttest::endRun();
    std::fflush(nullptr);
    std::_Exit(rc);
}
