// The camera screen on its stand-in (the project's clip played as what the
// camera sees): modes, flash, flip, focus, photos with the orientation
// table, recordings with the clock, cancel, and the screen without any
// camera.
#include "MediaSamples.h"
#include "PhotoLibraryFixture.h"

#include "media/camera/CameraOrientation.h"
#include "media/camera/CameraViewController.h"
#include "media/camera/CameraViewControllerDelegate.h"
#include "media/camera/FileCameraSource.h"
#include "media/camera/FocusCursor.h"
#include "media/camera/MotionSensor.h"
#include "media/controls/MediaButton.h"
#include "media/platform/MediaSettings.h"
#include "media/video/VideoFileInfo.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>

#include <cmath>
#include <filesystem>

namespace camera_test {

// An accelerometer whose sample the test sets.
class SettableSensor : public MotionSensor {
public:
    // Reads the sample through a pointer to the fixture's optional, so setting `sample` in a test
    // changes what the camera reads next. It always reports an accelerometer, and start and stop
    // do nothing. An empty optional means no sample is available yet.
    explicit SettableSensor(std::optional<QPointF>* sample) : sample_(sample) {}
    bool isAccelerometerAvailable() const override { return true; }
    void startAccelerometerUpdates(double) override {}
    void stopAccelerometerUpdates() override {}
    std::optional<QPointF> latestSample() const override { return *sample_; }

private:
    std::optional<QPointF>* sample_;
};

// Keeps every result the camera delivers and counts cancels, so tests can wait on results.size()
// growing.
struct Recorder : CameraViewControllerDelegate {
    std::vector<PickedMediaInfo> results;
    int cancels = 0;
    void cameraViewCaontrollerDidFinishPickingMediaWithInfo(CameraViewController&, const PickedMediaInfo& info) override {
        results.push_back(info);
    }
    void cameraViewCaontrollerDidCancel(CameraViewController&) override { ++cancels; }
};

// Seconds and the recording clock's expected text: two-digit fields, with hours allowed to grow
// wider. For example 3661 s is 1 h 1 min 1 s, giving "01:01:01". 360000 s is 100 h, giving
// "100:00:00".
struct ClockCase {
    long seconds;
    const char* text;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.seconds; }
class RecordingClock : public ::testing::TestWithParam<ClockCase> {};
TEST_P(RecordingClock, ReadsHoursMinutesAndSeconds) {
    EXPECT_EQ(CameraOrientation::recordingClockText(GetParam().seconds), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Texts, RecordingClock,
                         ::testing::Values(ClockCase{0, "00:00:00"}, ClockCase{75, "00:01:15"},
                                           ClockCase{600, "00:10:00"}, ClockCase{3661, "01:01:01"},
                                           ClockCase{360000, "100:00:00"}),
                         [](const auto& info) { return "At" + std::to_string(info.param.seconds); });

// An angle in radians and the orientation number expected for it. The tested points give 1 from
// -2.25 to -0.25, 3 from -0.2 to 0.75, 2 at 1.5 and 2.25, and 4 at ±2.3.
struct AngleCase {
    const char* name;
    float angle;
    int orientation;
};
// Prints a case by its name, which also names the generated test.
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }
class OrientationFromAngle : public ::testing::TestWithParam<AngleCase> {};
TEST_P(OrientationFromAngle, FollowsTheRanges) {
    EXPECT_EQ(CameraOrientation::deviceOrientationForAngle(GetParam().angle), GetParam().orientation);
}
INSTANTIATE_TEST_SUITE_P(
    Ranges, OrientationFromAngle,
    ::testing::Values(AngleCase{"PortraitLow", -2.25f, 1}, AngleCase{"PortraitHigh", -0.25f, 1},
                      AngleCase{"RightLow", -0.2f, 3}, AngleCase{"Zero", 0.0f, 3}, AngleCase{"RightHigh", 0.75f, 3},
                      AngleCase{"UpsideDown", 1.5f, 2}, AngleCase{"UpsideDownHigh", 2.25f, 2},
                      AngleCase{"LeftAbove", 2.3f, 4}, AngleCase{"LeftBelow", -2.3f, 4}),
    [](const auto& info) { return std::string(info.param.name); });

class Camera : public PhotoLibraryFixture {
protected:
    // Each call builds a new window, source, controller and navigation stack, so one test can
    // reopen with other options. The sensor is bound to `sample`, so photos read whatever the test
    // last set.
    void open(FileCameraSource::Options options = {}) {
        window = makeWindow();
        source = new FileCameraSource(MediaSettings::shippedCameraStandInVideo(), options);
        camera = new CameraViewController(source);
        camera->setDelegate(&delegate);
        camera->setMotionSensor(std::make_unique<SettableSensor>(&sample));
        nav = new toolkit::NavigationController(camera);
        window->setRootViewController(nav);
        driver.settle();
    }
    bool previewShows() {
        // Waits until the source has produced a picture, so the shutter and tests that sample the
        // preview have a frame to work on.
        return waitUntil([&] { return !source->currentPicture().isNull(); });
    }
    // The result may arrive after the tap returns. Waiting for one more result than before, not
    // the tap itself, marks the photo as taken.
    void takePhoto() {
        const size_t before = delegate.results.size();
        ASSERT_TRUE(driver.tap("takeButton"));
        ASSERT_TRUE(waitUntil([&] { return delegate.results.size() > before; }));
    }
    // Looks the button up by object name inside the camera's view. It returns null if there is
    // none.
    MediaButton* button(const char* name) { return camera->view()->findChild<MediaButton*>(name); }

    Recorder delegate;
    std::optional<QPointF> sample;
    toolkit::Window* window = nullptr;
    toolkit::NavigationController* nav = nullptr;
    FileCameraSource* source = nullptr;
    CameraViewController* camera = nullptr;
};

TEST_F(Camera, OpensInPhotoModeWithTheSessionRunningAndTheBarsHidden) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(source->isRunning());
    EXPECT_EQ(source->inputPosition(), CameraSource::kBack);
    // Photo mode is cameraType 0 and video mode is 1.
    EXPECT_EQ(camera->cameraType(), 0u);
    EXPECT_TRUE(button("photoBtn")->isSelected());
    EXPECT_TRUE(driver.isShown(button("takeButton")));
    EXPECT_FALSE(button("recordingButton")->isVisible());
    ASSERT_TRUE(previewShows());
    driver.advance(0.2);
    qttest::ScreenDriver::savePng(window, "media-camera-overlay");

    // Another screen pushed on top stops the session; coming back starts it.
    nav->pushViewController(new toolkit::ViewController, false);
    driver.settle();
    EXPECT_FALSE(source->isRunning());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(source->isRunning());
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(Camera, FlashTapsGoOffOnAutoAndTheLockCanRefuse) {
    ASSERT_NO_FATAL_FAILURE(open());
    const QImage off = UIImageBrom::imageWithName("camera_flash_off_a.png");
    const QImage on = UIImageBrom::imageWithName("camera_flash_on_a.png");
    const QImage autoFlash = UIImageBrom::imageWithName("camera_flash_auto_a.png");
    // Starts on auto. Taps then cycle off (0), on (1) and auto (2), and each image follows the
    // mode.
    EXPECT_EQ(button("flashButton")->currentImage(), autoFlash);
    ASSERT_TRUE(driver.tap("flashButton"));
    EXPECT_EQ(camera->flashMode(), 0);
    EXPECT_EQ(button("flashButton")->currentImage(), off);
    ASSERT_TRUE(driver.tap("flashButton"));
    EXPECT_EQ(source->flashMode(), 1);
    EXPECT_EQ(button("flashButton")->currentImage(), on);
    ASSERT_TRUE(driver.tap("flashButton"));
    EXPECT_EQ(source->flashMode(), 2);
    EXPECT_EQ(button("flashButton")->currentImage(), autoFlash);
}

TEST_F(Camera, ALockedCameraSkipsEverySetting) {
    FileCameraSource::Options options;
    options.refuseLock = true;
    ASSERT_NO_FATAL_FAILURE(open(options));
    // Two taps move the controller from auto through off to on (1). The device refuses the lock,
    // so the source keeps 0.
    ASSERT_TRUE(driver.tap("flashButton"));
    ASSERT_TRUE(driver.tap("flashButton"));
    EXPECT_EQ(camera->flashMode(), 1);
    EXPECT_EQ(source->flashMode(), 0) << "the device was never changed";
    camera->tapScreen(QPointF(100, 100));
    // With the lock refused, a tap leaves the focus at its initial centre (0.5, 0.5).
    EXPECT_EQ(source->focusPointOfInterest(), QPointF(0.5, 0.5));
}

TEST_F(Camera, ModesSwitchByButtonsAndSwipesAndIgnoreTheirOwnMode) {
    ASSERT_NO_FATAL_FAILURE(open());
    const QRectF photoBefore = button("photoBtn")->geometry();
    // In photo mode the left swipe (false) and a tap on the photo button leave the mode alone.
    camera->swipeHandle(false);  // left swipe in photo mode: nothing
    ASSERT_TRUE(driver.tap("photoBtn"));
    EXPECT_EQ(camera->cameraType(), 0u);
    camera->swipeHandle(true);
    EXPECT_EQ(camera->cameraType(), 1u);
    driver.advance(0.6);
    // Both mode buttons slide right by the 40 px between them once the 0.6 s advance ends the
    // animation.
    EXPECT_NEAR(button("photoBtn")->geometry().center().x() - photoBefore.center().x(), 40, 1)
        << "both buttons slide by the distance between them";
    EXPECT_TRUE(button("videoBtn")->isSelected());
    EXPECT_FALSE(button("takeButton")->isVisible());
    EXPECT_TRUE(driver.isShown(button("recordingButton")));
    EXPECT_EQ(camera->timeDisplayLabel()->text(), "00:00:00");
    // In video mode the preview covers the whole 375×667 window, under the bars.
    EXPECT_EQ(camera->takePhotoViewContainer()->geometry(), QRect(0, 0, 375, 667)) << "under the bars";
    ASSERT_TRUE(driver.tap("videoBtn"));
    EXPECT_EQ(camera->cameraType(), 1u);
    camera->swipeHandle(false);
    EXPECT_EQ(camera->cameraType(), 0u);
    driver.advance(0.6);
    EXPECT_NEAR(button("photoBtn")->geometry().center().x(), photoBefore.center().x(), 1);
    EXPECT_FALSE(camera->timeDisplayLabel()->isVisible());
    // In photo mode the preview starts 60 px down and is 503 px tall, leaving 104 px below it.
    EXPECT_EQ(camera->takePhotoViewContainer()->geometry(), QRect(0, 60, 375, 667 - 164));
}

struct PhotoCase {
    const char* name;
    // The x and y of the accelerometer, read through SettableSensor when the shutter fires.
    QPointF sample;  // x, y of the accelerometer
    int position;
    ImageOrientation tag;
};
void PrintTo(const PhotoCase& c, std::ostream* os) { *os << c.name; }
class CameraPhotos : public Camera, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(CameraPhotos, CarryTheTagOfTheOrientationTable) {
    const PhotoCase c = GetParam();
    FileCameraSource::Options options;
    // A case whose position equals kFront gets a source with only the front camera, so the photo
    // is taken with it.
    if (c.position == CameraSource::kFront) options.positions = {CameraSource::kFront};
    ASSERT_NO_FATAL_FAILURE(open(options));
    ASSERT_TRUE(previewShows());
    // Set after the preview shows and before the shutter, so this sample decides the photo's
    // orientation.
    sample = c.sample;
    ASSERT_NO_FATAL_FAILURE(takePhoto());
    const PickedMediaInfo& info = delegate.results.back();
    EXPECT_TRUE(info.isImage());
    EXPECT_FALSE(info.originalImage.isNull());
    EXPECT_EQ(info.originalImage.orientation, c.tag);
    EXPECT_EQ(nav->topViewController(), camera) << "the camera stays";
}

// Back camera: portrait and landscape-left give Up, upside-down gives Left, landscape-right gives
// Down. The front camera agrees except that the two landscape cases swap Up and Down.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraPhotos,
    ::testing::Values(PhotoCase{"PortraitBack", {0, -1}, 1, ImageOrientation::Up},
                      PhotoCase{"UpsideDownBack", {0, 1}, 1, ImageOrientation::Left},
                      PhotoCase{"LandscapeRightBack", {1, 0}, 1, ImageOrientation::Down},
                      PhotoCase{"LandscapeLeftBack", {-1, 0}, 1, ImageOrientation::Up},
                      PhotoCase{"PortraitFront", {0, -1}, 2, ImageOrientation::Up},
                      PhotoCase{"UpsideDownFront", {0, 1}, 2, ImageOrientation::Left},
                      PhotoCase{"LandscapeRightFront", {1, 0}, 2, ImageOrientation::Up},
                      PhotoCase{"LandscapeLeftFront", {-1, 0}, 2, ImageOrientation::Down}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Camera, WithoutAnAccelerometerPhotosAreUpright) {
    // Built by hand without setMotionSensor, so no accelerometer is set. Photos then come out Up,
    // and the device orientation is 1, the number the angle table gives for portrait.
    window = makeWindow();
    source = new FileCameraSource(MediaSettings::shippedCameraStandInVideo());
    camera = new CameraViewController(source);
    camera->setDelegate(&delegate);
    nav = new toolkit::NavigationController(camera);
    window->setRootViewController(nav);
    driver.settle();
    ASSERT_TRUE(previewShows());
    ASSERT_NO_FATAL_FAILURE(takePhoto());
    EXPECT_EQ(delegate.results.back().originalImage.orientation, ImageOrientation::Up);
    EXPECT_EQ(camera->deviceOrientation(), 1);
}

TEST_F(Camera, FlipsBetweenCamerasAndKeepsTheOldOneWhenTheOtherFails) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(driver.tap("changeDeviceBtn"));
    EXPECT_EQ(source->inputPosition(), CameraSource::kFront);
    ASSERT_TRUE(driver.tap("changeDeviceBtn"));
    EXPECT_EQ(source->inputPosition(), CameraSource::kBack);

    FileCameraSource::Options broken;
    broken.refusedPositions = {CameraSource::kFront};
    // Reopening with the front camera refused makes the flip fail. The back camera stays in use
    // rather than leaving none.
    ASSERT_NO_FATAL_FAILURE(open(broken));
    ASSERT_TRUE(driver.tap("changeDeviceBtn"));
    EXPECT_EQ(source->inputPosition(), CameraSource::kBack) << "the camera in use stays";

    FileCameraSource::Options backOnly;
    backOnly.positions = {CameraSource::kBack};
    // With only the back camera there is nothing to flip to.
    ASSERT_NO_FATAL_FAILURE(open(backOnly));
    ASSERT_TRUE(driver.tap("changeDeviceBtn"));
    EXPECT_EQ(source->inputPosition(), CameraSource::kBack);
}

TEST_F(Camera, ATapFocusesThereWithTheCursor) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The cursor is centred on the tapped point, truncated to 187 and 248. It starts at 1.5×
    // scale, fully opaque, and by 1.05 s has shrunk to 1.0 and faded to 0.
    camera->tapScreen(QPointF(187.5, 248.5));
    FocusCursor* cursor = camera->focusCursor();
    EXPECT_DOUBLE_EQ(cursor->scale(), 1.5);
    EXPECT_DOUBLE_EQ(cursor->alpha(), 1);
    EXPECT_EQ(cursor->geometry().center(), QPoint(187, 248));
    // The tap maps to about (0.5, 0.5), within 0.01, for both focus and exposure.
    EXPECT_NEAR(source->focusPointOfInterest().x(), 0.5, 0.01);
    EXPECT_NEAR(source->exposurePointOfInterest().y(), 0.5, 0.01);
    driver.advance(1.05);
    EXPECT_DOUBLE_EQ(cursor->scale(), 1.0);
    EXPECT_DOUBLE_EQ(cursor->alpha(), 0) << "gone at the end";
}

TEST_F(Camera, RecordingsRunTheClockAndHandOverTheMovieEachTime) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(previewShows());
    // Something an earlier screen left at the recording path.
    {
        // A short text file at the movie path. Its duration check below tells a fresh recording
        // from what lay there.
        std::FILE* f = std::fopen(CameraViewController::recordingPath().c_str(), "wb");
        std::fputs("an old movie", f);
        std::fclose(f);
    }
    ASSERT_TRUE(driver.tap("videoBtn"));
    for (int round = 0; round < 2; ++round) {
        // Calls the handler directly. The clock reads 00:00:00 from the tap, turns to 00:00:01 as
        // soon as the recording reports it runs, and 00:00:02 one second later.
        camera->recordingButtonClick();  // the tap, before the recording reports it runs
        EXPECT_EQ(camera->timeDisplayLabel()->text(), "00:00:00") << "from the tap";
        ASSERT_TRUE(waitUntil([&] { return source->isRecording() && button("recordingButton")->isSelected(); }));
        EXPECT_EQ(camera->timeDisplayLabel()->text(), "00:00:01") << "at once when it runs";
        driver.advance(1.0);
        EXPECT_EQ(camera->timeDisplayLabel()->text(), "00:00:02");
        if (round == 0) qttest::ScreenDriver::savePng(window, "media-camera-recording");
        // Let the stand-in show some pictures before stopping.
        QElapsedTimer shown;
        shown.start();
        waitUntil([&] { return shown.elapsed() > 700; });
        const size_t before = delegate.results.size();
        camera->recordingButtonClick();
        EXPECT_EQ(camera->timeDisplayLabel()->text(), "00:00:00") << "until the recording reports its end";
        // The movie arrives only after the recording reports its end. Until then the clock shows
        // 00:00:00.
        ASSERT_TRUE(waitUntil([&] { return delegate.results.size() > before; }));
        const PickedMediaInfo& movie = delegate.results.back();
        EXPECT_TRUE(movie.isMovie());
        EXPECT_EQ(movie.mediaURL, CameraViewController::recordingPath());
        // Above 0.2 s, the file holds this round's recording, not the old text. The second round
        // shows the path is overwritten each time.
        EXPECT_GT(VideoFileInfo::duration(movie.mediaURL), 0.2) << "a real movie, not the old file";
        EXPECT_FALSE(camera->timeDisplayLabel()->isVisible());
        EXPECT_FALSE(button("recordingButton")->isSelected());
        // Three more seconds pass with the label still hidden, so no clock is left ticking after a
        // stop.
        driver.advance(3);
        EXPECT_FALSE(camera->timeDisplayLabel()->isVisible()) << "the timer is gone";
    }
}

TEST_F(Camera, WithoutAMicrophoneTheRecordButtonDoesNothing) {
    FileCameraSource::Options options;
    options.microphone = false;
    ASSERT_NO_FATAL_FAILURE(open(options));
    ASSERT_TRUE(driver.tap("videoBtn"));
    ASSERT_TRUE(driver.tap("recordingButton"));
    driver.advance(0.5);
    // With no microphone, a tap on record starts nothing, even after 0.5 s.
    EXPECT_FALSE(source->isRecording());
}

TEST_F(Camera, CancelTellsTheDelegateAndForgetsIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(driver.tap("cancelButton"));
    EXPECT_EQ(delegate.cancels, 1);
    // Cancel clears the delegate after telling it once, so nothing more is delivered.
    EXPECT_EQ(camera->delegate(), nullptr);
}

TEST_F(Camera, WithoutAnyCameraItSaysSoAndOffersAFile) {
    FileCameraSource::Options none;
    // An empty position list means no camera at all. The screen says so and offers a file instead.
    none.positions = {};
    ASSERT_NO_FATAL_FAILURE(open(none));
    EXPECT_FALSE(camera->hasCamera());
    EXPECT_TRUE(driver.visibleTexts().contains(QString::fromUtf8("没有找到可用的摄像头")));
    ASSERT_TRUE(driver.tap("chooseFileButton"));
    auto* dialog = camera->view()->findChild<QFileDialog*>("chooseFileDialog");
    ASSERT_TRUE(dialog);
    driver.settle();
    // The dialog lies within the phone-sized window, every column visible.
    EXPECT_TRUE(window->frameGeometry().contains(dialog->frameGeometry()))
        << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();
    qttest::ScreenDriver::savePng(dialog, "media-camera-choose-file");
    // The last argument writes EXIF orientation 6 into the picture. The delivered image is
    // expected to carry Right.
    const std::string picture = addPicture("shot.jpg", 120, 80, 6);
    // The person picks the file in the dialog.
    emit dialog->fileSelected(QString::fromStdString(picture));
    dialog->close();
    driver.settle();
    ASSERT_EQ(delegate.results.size(), 1u);
    EXPECT_TRUE(delegate.results[0].isImage());
    EXPECT_EQ(delegate.results[0].originalImage.orientation, ImageOrientation::Right) << "the file's EXIF tag";
    // A movie file goes through the same path and arrives as a movie result.
    camera->deliverFile(QString::fromStdString(media_samples::clip(1, 160, 120)));
    ASSERT_EQ(delegate.results.size(), 2u);
    EXPECT_TRUE(delegate.results[1].isMovie());
    // The shutter and the flip do nothing visible.
    ASSERT_TRUE(driver.tap("changeDeviceBtn"));
    // With no camera the position stays 0 after the flip.
    EXPECT_EQ(source->inputPosition(), 0);
}

}  // namespace camera_test
