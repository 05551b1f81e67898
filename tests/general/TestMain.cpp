// The suite's own main(): the image and text helpers need a QGuiApplication
// (fonts, image plug-ins). Defined here, this main() is the one linked; the
// suite's gtest_main archive member is then never pulled in.
#include <QDir>
#include <QFont>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Qt makes this folder itself (0700); one that exists already with other
    // rights gives a warning.
    const std::string runtime = "/tmp/zarvo-general-tests-" + std::to_string(::getpid());
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    QGuiApplication app(argc, argv);
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(QString::fromStdString(runtime)).removeRecursively();
    return result;
}
