/*
 * Gives each test a photo library of its own: SetUp points MediaSettings at a Pictures folder
 * inside the fixture's temporary directory, addPicture and addVideo place generated files there
 * with file times ten seconds apart, and openLibrary drops the shared library so the next one
 * reads the folder as it then is. TearDown clears both the shared library and the folder setting.
 */
#include "PhotoLibraryFixture.h"

#include "media/platform/MediaSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <filesystem>
#include <utime.h>

void PhotoLibraryFixture::SetUp() {
    ScreenTest::SetUp();
    root = dir.path().toStdString() + "/Pictures";
    std::filesystem::create_directories(root);
    MediaSettings::setPhotoLibraryFolder(root);
    // Files start ten days back, so they stay in the past and well inside thirty days.
    nextTime = double(std::time(nullptr)) - 10 * 86400.0;
}

void PhotoLibraryFixture::TearDown() {
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    MediaSettings::setPhotoLibraryFolder("");
    ScreenTest::TearDown();
}

void PhotoLibraryFixture::setTime(const std::string& path, double seconds) {
    struct utimbuf times;
    times.actime = static_cast<time_t>(seconds);
    times.modtime = static_cast<time_t>(seconds);
    ::utime(path.c_str(), &times);
}

std::string PhotoLibraryFixture::addPicture(const std::string& relative, int w, int h, int exif) {
    const std::string path = root + "/" + relative;
    media_samples::jpeg(path, w, h, exif);
    setTime(path, nextTime);
    // Each file gets a later time than the one before, so oldest-first order follows the order of
    // the calls.
    nextTime += 10;
    return path;
}

std::string PhotoLibraryFixture::addVideo(const std::string& relative, int seconds) {
    const std::string path = root + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(media_samples::clip(seconds, 160, 120), path,
                               std::filesystem::copy_options::overwrite_existing);
    setTime(path, nextTime);
    nextTime += 10;
    return path;
}

std::shared_ptr<PhotoLibrary> PhotoLibraryFixture::openLibrary() {
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    return PhotoLibrary::sharedPhotoLibrary();
}

bool PhotoLibraryFixture::waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000) return false;  // generous: decoders are slow on a loaded machine
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        qttest::ScreenDriver::advance(0.1);
    }
    return true;
}
