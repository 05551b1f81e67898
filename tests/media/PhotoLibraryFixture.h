#pragma once
// A photos library of the test's own: a temporary folder with albums of
// generated pictures and videos, set as the library's folder.
#include "MediaSamples.h"

#include "media/library/PhotoLibrary.h"

#include "qtsupport/ScreenTest.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

class PhotoLibraryFixture : public qttest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG (w x h) at root/relative, dated `age` seconds back in a row of
    // distinct times so that the library's order is known.
    std::string addPicture(const std::string& relative, int w = 64, int h = 48, int exif = 1);
    // A short video copied to root/relative.
    std::string addVideo(const std::string& relative, int seconds = 1);
    // Sets a file's time (seconds since 1970).
    static void setTime(const std::string& path, double seconds);
    // Makes the shared library read the folder now.
    std::shared_ptr<PhotoLibrary> openLibrary();
    // Waits (events and the clock) until `done` holds or 10 s pass.
    bool waitUntil(const std::function<bool()>& done);

    QTemporaryDir dir;
    std::string root;
    double nextTime = 0;  // ten days back at the start
};
