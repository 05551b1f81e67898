// The "+" panel's album and camera on the media layer's real screens: the
// photo picker over the test's own pictures folder, pictures handed to the
// host as upright JPEG within the screen (or at full size), the progress
// overlay, a picked video compressed in the picker's video screen; the
// camera's stand-in taking a photo (previewed, then sent) and recording a
// movie compressed by FFmpeg behind the size question; and the camera screen
// without any camera.
#include "PanelTestFixture.h"

#include "input/panels/IMTextBarExpandView.h"
#include "input/widgets/StateButton.h"
#include "media/MediaSamples.h"
#include "media/controls/MediaButton.h"
#include "media/camera/CameraViewController.h"
#include "media/camera/FileCameraSource.h"
#include "media/camera/QtCameraSource.h"
#include "media/imaging/StringTransformTools.h"
#include "media/pickers/grid/CollectionView.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/photos/ZRPHGridViewCell.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/preview/UIImagePickerBrowserVC.h"
#include "media/video/VideoFileInfo.h"
#include "media/video/ZarvoVideoAssetViewController.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>
#include <utility>

using namespace inputtest;

namespace {

// Runs the panel tests against a host that also records videos. The bar's expand view is driven by
// taps to reach the album picker or the camera, and results are waited for in real time, because
// the file camera source and FFmpeg work on other threads.
class MediaResultsTest : public PanelTest {
protected:
    // The arguments of one sendVideoPath call. The fields are ordered path, size, thumb, duration,
    // unlike the call's parameters, so the brace list below is written in field order.
    struct VideoCall {
        std::string path, size;
        QImage thumb;
        double duration;
    };
    // Pictures still arrive in BarHost's images; only videos are collected here, one entry per
    // call, in call order.
    class MediaHost : public BarHost {
    public:
        std::vector<VideoCall> videos;
        void sendVideoPath(const std::string& path, const QImage& thumb, const std::string& size,
                           double duration) override
        {
            videos.push_back({path, size, thumb, duration});
        }
    };

    void SetUp() override
    {
        // The base SetUp must run first: it points the photo library, the camera source and the
        // download folder at the test's home before any screen is opened.
        PanelTest::SetUp();
        mediaHost_ = new MediaHost;
        // The new host replaces the root so that presented pickers and the camera hang off it, and
        // host_ is repointed so the inherited helpers read its images and heights.
        window_->setRootViewController(mediaHost_);
        host_ = mediaHost_;
        // Pending work for the new root is run before makeBar builds the bar on it.
        qttest::ScreenDriver::settle();
        bar_ = makeBar();
    }

    // Events, the main queue and the clock, until `done` holds or `seconds`
    // of real time pass (the camera's stand-in and FFmpeg run in real time).
    bool pump(const std::function<bool()>& done, double seconds = 30)
    {
        QElapsedTimer timer;
        timer.start();
        // done is checked before the first round, so a condition that already holds returns true
        // at once, even with zero seconds.
        while (!done()) {
            // seconds is in real time; the default 30 becomes a 30000 ms limit on the timer.
            if (timer.elapsed() > seconds * 1000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Each round moves the driver's clock by 0.05 s whatever real time passed, so
            // animations and timers keep advancing while background work runs.
            qttest::ScreenDriver::advance(0.05);
            // The short sleep leaves CPU time to worker threads between rounds.
            QThread::msleep(5);
        }
        return true;
    }
    void tapItem(int type)
    {
        // The expand view opens from the bar's button; each item is then found by its object name,
        // "expandItem" followed by the item type's number.
        driver.tap(bar_->expandButton());
        qttest::ScreenDriver::advance(0.5);
        driver.tap(bar_->expandView()->findChild<StateButton*>(QStringLiteral("expandItem%1").arg(type)));
        qttest::ScreenDriver::advance(0.5);
    }

    // ---- the album
    ZRPHImagePickerController* openAlbum(const QString& album)
    {
        tapItem(IMTextBarExpandView::kAlbum);
        // A null return means the tap did not present the picker; callers assert on it.
        auto* picker = qobject_cast<ZRPHImagePickerController*>(host_->presentedViewController());
        if (!picker) return nullptr;
        // The album is chosen by its visible title, the folder name under the library.
        EXPECT_TRUE(driver.tap(album));
        qttest::ScreenDriver::advance(0.5);
        grid_ = qobject_cast<ZRPHGridViewController*>(picker->navigation()->topViewController());
        if (!grid_) return nullptr;
        // Waits up to 10 s for every visible cell to show its thumbnail; a failure is recorded but
        // the picker is still returned.
        EXPECT_TRUE(pump([&] { return thumbnailsShown(); }, 10));
        return picker;
    }
    bool thumbnailsShown()
    {
        // True when no item is visible; false while any visible item has no cell yet.
        for (int item : grid_->collectionView()->indexPathsForVisibleItems()) {
            auto* cell = qobject_cast<ZRPHGridViewCell*>(grid_->collectionView()->cellForItem(item));
            if (!cell) return false;
            // A picture that cannot be read keeps its cell empty.
            if (cell->imageView()->image().isNull() && !unreadable_.count(item)) return false;
        }
        return true;
    }
    bool tapCell(int item) { return driver.tap(grid_->collectionView()->cellForItem(item)); }
    // Every picture the host got must be present and decode as JPEG. The sizes are sorted by
    // width, then height, so the order in which the pictures arrived does not matter.
    std::vector<QSize> sentSizes()
    {
        std::vector<QSize> sizes;
        for (const auto& data : host_->images) {
            EXPECT_TRUE(data);
            if (!data) continue;
            const QByteArray bytes = QByteArray::fromStdString(*data);
            EXPECT_EQ(toolkit::ImageCodec::format(bytes), QStringLiteral("jpeg"));
            sizes.push_back(toolkit::ImageCodec::decode(bytes).size());
        }
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return std::pair(a.width(), a.height()) < std::pair(b.width(), b.height()); });
        return sizes;
    }

    // ---- the camera
    CameraViewController* openCamera()
    {
        // The camera is presented inside a navigation controller; null comes back if either screen
        // is missing.
        tapItem(IMTextBarExpandView::kCamera);
        auto* navigation = qobject_cast<toolkit::NavigationController*>(host_->presentedViewController());
        if (!navigation) return nullptr;
        return qobject_cast<CameraViewController*>(navigation->topViewController());
    }
    QWidget* compressingOverlay(CameraViewController* camera)
    {
        // Null until the camera adds the overlay, so tests poll this to see compression start.
        return camera->view()->findChild<QWidget*>(QStringLiteral("compressingOverlay"));
    }
    bool alertSays(const QString& start)
    {
        // Only the most recent alert counts, and it must still be open. The prefix match lets the
        // size figure that follows the prefix vary.
        auto alert = driver.lastAlert();
        return alert && alert->isOpen() && alert->message.startsWith(start);
    }

    // A clip of `seconds` (fractions allowed) in the library, H.264 and AAC.
    std::string addClip(const std::string& relative, const char* seconds)
    {
        const std::string path = library_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The lavfi sources give a 160x120 test pattern at 10 fps and a 440 Hz tone. -t cuts both
        // to the given length, -y overwrites an older clip, and -nostdin keeps FFmpeg off the
        // terminal.
        EXPECT_TRUE(media_samples::run(std::string("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=160x120:rate=10 ") +
                                       "-f lavfi -i sine=frequency=440:sample_rate=22050 -t " + seconds +
                                       " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k " + path));
        return path;
    }
    // Matches the folder PanelTest hands to MediaSession, where compressed videos are written.
    std::string downloadFolder() { return home_.path() + "/Downloads"; }

    MediaHost* mediaHost_ = nullptr;
    IMTextBar* bar_ = nullptr;
    ZRPHGridViewController* grid_ = nullptr;
    // Item indexes whose cells may stay empty; fill this before openAlbum, or the wait for
    // thumbnails fails on them.
    std::set<int> unreadable_;
};

// ---------------------------------------------------------------- the album

struct PickCase {
    const char* name;
    // Whether the full-size option is picked before sending.
    bool original;
    // The sent pictures' sizes, in order of width.
    std::vector<QSize> sizes;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class AlbumPickTest : public MediaResultsTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(AlbumPickTest, TwoPicturesReachTheHostAsUprightJpeg)
{
    // A landscape and a picture stored sideways (its EXIF tag turns it right).
    media_samples::jpeg(library_ + "/Trip/wide.jpg", 2400, 1800);
    // Stored 1800x1200 with orientation 6, it is upright at 1200x1800. Scaled to 750 wide, that
    // gives 750x1125, and the 2400x1800 landscape gives 750x562.5, rounded to 563.
    media_samples::jpeg(library_ + "/Trip/sideways.jpg", 1800, 1200, 6);
    ZRPHImagePickerController* picker = openAlbum(QStringLiteral("Trip"));
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker->delegate(), nullptr) << "the bar hears the picker";
    ASSERT_TRUE(tapCell(0));
    ASSERT_TRUE(tapCell(1));
    // The send button counts the selection against a limit: 2 picked of at most 9.
    EXPECT_EQ(grid_->bottomBar()->sendButton()->text(), QStringLiteral("确定(2/9)"));
    // Only the standard case saves the screenshot, so the two cases do not write the same file.
    if (!GetParam().original) qttest::ScreenDriver::savePng(window_, "input_bar_photo_picker");
    if (GetParam().original) {
        // The type button asks through an alert; pressing "原图" switches to full size, after which
        // the sizes are the upright pixels, 1200x1800 and 2400x1800.
        ASSERT_TRUE(driver.tap(grid_->bottomBar()->photoTypeButton()));
        ASSERT_TRUE(driver.pressAlertButton(QStringLiteral("原图")));
    }
    ASSERT_TRUE(driver.tap(grid_->bottomBar()->sendButton()));

    // While the pictures are read the host's view shows the overlay.
    auto* hud = host_->view()->findChild<ProgressHUD*>(QStringLiteral("imageProgressHUD"));
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->detailsLabelText(), QStringLiteral("正在获取图片..."));
    // Reading runs in the background, so this waits until both pictures have reached the host.
    ASSERT_TRUE(pump([&] { return host_->images.size() >= 2; }));
    EXPECT_EQ(sentSizes(), GetParam().sizes);
    ASSERT_TRUE(pump([&] { return !hud->isVisible(); }, 5)) << "the overlay goes with the last picture";
    ASSERT_TRUE(pump([&] { return host_->presentedViewController() == nullptr; }, 5)) << "the picker goes";
    // The bar drops to its resting place; the next report asks to scroll.
    EXPECT_FALSE(bar_->isFirst());
    // The last height report carries the flag asking the host to scroll.
    EXPECT_TRUE(host_->heights.back().second);
}

// Standard size fits the screen's pixels (375 x 667 points at 2x).
INSTANTIATE_TEST_SUITE_P(
    Sizes, AlbumPickTest,
    ::testing::Values(PickCase{"StandardFitsTheScreen", false, {QSize(750, 563), QSize(750, 1125)}},
                      PickCase{"FullSizeKeepsThePixels", true, {QSize(1200, 1800), QSize(2400, 1800)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaResultsTest, TheOverlayClosesAlsoWhenEveryPictureDrops)
{
    // A file that looks like a JPEG but cannot be decoded.
    writeFile(library_ + "/Broken/broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'x'));
    unreadable_.insert(0);
    ASSERT_NE(openAlbum(QStringLiteral("Broken")), nullptr);
    ASSERT_TRUE(tapCell(0));
    ASSERT_TRUE(driver.tap(grid_->bottomBar()->sendButton()));
    auto* hud = host_->view()->findChild<ProgressHUD*>(QStringLiteral("imageProgressHUD"));
    ASSERT_NE(hud, nullptr);
    // The overlay must hide even though no picture reached the host.
    ASSERT_TRUE(pump([&] { return !hud->isVisible(); }, 10));
    EXPECT_TRUE(host_->images.empty());
}

TEST_F(MediaResultsTest, APickedVideoIsCompressedInThePickerAndGoesWithWholeSeconds)
{
    // 2.6 s, so the sent duration shows whether the fraction is dropped.
    const std::string clip = addClip("Clips/walk.mp4", "2.6");
    ZRPHImagePickerController* picker = openAlbum(QStringLiteral("Clips"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(tapCell(0));
    // Tapping a video pushes the video screen instead of selecting the cell.
    ASSERT_TRUE(pump([&] { return qobject_cast<ZarvoVideoAssetViewController*>(picker->navigation()->topViewController()); }, 5));
    qttest::ScreenDriver::advance(0.5);
    // okButton starts the compression, which then asks through the size alert before sending.
    ASSERT_TRUE(driver.tap(QStringLiteral("okButton")));
    ASSERT_TRUE(pump([&] { return alertSays(QStringLiteral("压缩视频后的大小为")); }, 60)) << "FFmpeg compresses it";
    ASSERT_TRUE(driver.pressAlertButton(QStringLiteral("直接发送")));

    ASSERT_EQ(mediaHost_->videos.size(), 1u);
    const VideoCall& sent = mediaHost_->videos[0];
    // The sent file is the picker's compressed output, not the clip in the library.
    EXPECT_EQ(sent.path, picker->videoPath()) << "the picker's compressed file";
    EXPECT_EQ(QFileInfo(QString::fromStdString(sent.path)).absolutePath().toStdString(), downloadFolder());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(sent.path)).fileName().startsWith(QStringLiteral("video_")));
    EXPECT_GT(VideoFileInfo::duration(sent.path), 2.0) << "a real MPEG-4 file";
    // The size string is rebuilt from the sent file's bytes with the same formatter, so both must
    // agree exactly.
    EXPECT_EQ(sent.size, StringTransformTools::CapacityTransformStrWithSize(
                             int64_t(std::filesystem::file_size(sent.path))));
    // 2.6 s becomes 2.
    EXPECT_EQ(sent.duration, 2) << "2.6 s, truncated";
    // 160x120 is the frame size addClip gave the clip.
    EXPECT_EQ(sent.thumb.size(), QSize(160, 120)) << "the picked video's first frame";
    ASSERT_TRUE(pump([&] { return host_->presentedViewController() == nullptr; }, 5)) << "the picker goes";
}

// ---------------------------------------------------------------- the camera

TEST_F(MediaResultsTest, ACameraPhotoIsPreviewedThenSent)
{
    CameraViewController* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    // The file camera source is used because the fixture sets a camera video; without it the
    // camera has no frames.
    auto* source = qobject_cast<FileCameraSource*>(camera->source());
    ASSERT_NE(source, nullptr) << "the stand-in the setting names";
    // Waits for the first frame, so a photo has something to capture.
    ASSERT_TRUE(pump([&] { return !source->currentPicture().isNull(); }));
    auto* navigation = camera->navigationController();
    auto takePhoto = [&]() -> UIImagePickerBrowserVC* {
        EXPECT_TRUE(driver.tap(QStringLiteral("takeButton")));
        // The pump's result is ignored; the cast below returns null if the preview never came, and
        // the caller asserts on that.
        pump([&] { return qobject_cast<UIImagePickerBrowserVC*>(navigation->topViewController()) != nullptr; }, 10);
        qttest::ScreenDriver::advance(0.5);
        return qobject_cast<UIImagePickerBrowserVC*>(navigation->topViewController());
    };
    // Back from the preview: the camera again, nothing sent.
    ASSERT_NE(takePhoto(), nullptr);
    // Going back from the preview drops the photo, so the host must still have no pictures.
    ASSERT_TRUE(driver.tap(QStringLiteral("backButton")));
    qttest::ScreenDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), camera);
    EXPECT_TRUE(host_->images.empty());

    UIImagePickerBrowserVC* preview = takePhoto();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->sourceImage().isNull());
    // The frame size is read before done, as the sent JPEG is compared with it.
    const QSize seen = source->currentPicture().size();
    ASSERT_TRUE(driver.tap(QStringLiteral("doneButton")));
    ASSERT_EQ(host_->images.size(), 1u);
    ASSERT_TRUE(host_->images[0]);
    const QByteArray bytes = QByteArray::fromStdString(*host_->images[0]);
    EXPECT_EQ(toolkit::ImageCodec::format(bytes), QStringLiteral("jpeg"));
    EXPECT_EQ(toolkit::ImageCodec::decode(bytes).size(), seen) << "what the camera saw";
    // Settling suffices here: unlike the album, the camera is dismissed without background work.
    qttest::ScreenDriver::settle();
    EXPECT_EQ(host_->presentedViewController(), nullptr) << "the camera goes at once";
    EXPECT_FALSE(bar_->isFirst());
}

TEST_F(MediaResultsTest, ACameraMovieIsCompressedAndSentAfterTheSizeQuestion)
{
    CameraViewController* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    auto* source = qobject_cast<FileCameraSource*>(camera->source());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(pump([&] { return !source->currentPicture().isNull(); }));
    // videoBtn switches the camera to video mode; the 0.6 s advance lets the switch finish before
    // recording starts.
    ASSERT_TRUE(driver.tap(QStringLiteral("videoBtn")));
    qttest::ScreenDriver::advance(0.6);
    ASSERT_TRUE(driver.tap(QStringLiteral("recordingButton")));
    ASSERT_TRUE(pump([&] { return source->isRecording(); }));
    QElapsedTimer recording;
    recording.start();
    // Records about 1.5 s of real time; the pump only waits and its result is not checked.
    pump([&] { return recording.elapsed() > 1500; });
    ASSERT_TRUE(driver.tap(QStringLiteral("recordingButton")));
    // Stopping starts compression, which shows the overlay on the camera's view.
    ASSERT_TRUE(pump([&] { return compressingOverlay(camera) != nullptr; }, 10));
    EXPECT_TRUE(driver.isShown(compressingOverlay(camera)));
    qttest::ScreenDriver::savePng(window_, "input_bar_camera_compressing");
    // The raw recording's path and length are read while compression runs; they are compared with
    // the sent video below.
    const std::string movie = CameraViewController::recordingPath();
    const double movieSeconds = VideoFileInfo::duration(movie);
    ASSERT_GT(movieSeconds, 0.5) << "a real recording";

    ASSERT_TRUE(pump([&] { return alertSays(QStringLiteral("压缩视频后的大小为")); }, 60)) << "FFmpeg compresses it";
    auto alert = driver.lastAlert();
    // Three buttons: "取消", "直接发送", and "保存相册并发送", the last of which also keeps the raw recording.
    EXPECT_EQ(alert->buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("直接发送"), QStringLiteral("保存相册并发送")}));
    ASSERT_TRUE(driver.pressAlertButton(QStringLiteral("保存相册并发送")));

    ASSERT_EQ(mediaHost_->videos.size(), 1u);
    const VideoCall& sent = mediaHost_->videos[0];
    const QFileInfo file(QString::fromStdString(sent.path));
    EXPECT_EQ(file.absolutePath().toStdString(), downloadFolder());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("video_")) && file.suffix() == QStringLiteral("mp4"))
        << sent.path;
    // The alert's message embeds the same size string that is sent with the video.
    EXPECT_EQ(alert->message, QStringLiteral("压缩视频后的大小为%1,确定要发送吗？").arg(QString::fromStdString(sent.size)));
    EXPECT_EQ(sent.size, StringTransformTools::CapacityTransformStrWithSize(int64_t(file.size())));
    EXPECT_GT(VideoFileInfo::duration(sent.path), 0.5);
    // The sent duration is the raw recording's length with the fraction dropped, for example 1.7 s
    // gives 1.
    EXPECT_EQ(sent.duration, std::floor(movieSeconds)) << "the recording's whole seconds";
    EXPECT_FALSE(sent.thumb.isNull());
    // The recording itself went into the photos library.
    bool saved = false;
    // Only the library's top level is searched, and the saved file is matched to the recording by
    // its .mov extension and byte size.
    for (const auto& entry : std::filesystem::directory_iterator(library_)) {
        saved = saved || (entry.path().extension() == ".mov" &&
                          entry.file_size() == std::filesystem::file_size(movie));
    }
    EXPECT_TRUE(saved) << "the captured movie, not the compressed one";
    ASSERT_TRUE(pump([&] { return host_->presentedViewController() == nullptr; }, 5)) << "the camera goes";
}

TEST_F(MediaResultsTest, WithoutACameraTheScreenSaysSoAndAFailedCompressionSendsNothing)
{
    // With a real camera the screen would show it instead of the no-camera text, so the test
    // cannot run.
    if (QtCameraSource::hasAnyCamera()) GTEST_SKIP() << "this machine has a camera";
    // No stand-in: the program's own camera, of which there is none here.
    MediaSettings::setCameraStandInVideo("");
    CameraViewController* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(camera->hasCamera());
    EXPECT_TRUE(driver.visibleTexts().contains(QStringLiteral("没有找到可用的摄像头")));
    EXPECT_TRUE(driver.isShown(camera->view()->findChild<QWidget*>(QStringLiteral("chooseFileButton"))));
    qttest::ScreenDriver::savePng(window_, "input_bar_camera_none");

    // A chosen file that calls itself MPEG-4 but is not one.
    const std::string bogus = home_.path() + "/bogus.mp4";
    writeFile(bogus, std::string("\0\0\0\x18" "ftypisom", 12) + std::string(4000, 'z'));
    // The file is delivered directly, as if chosen through chooseFileButton, without opening a
    // file dialog.
    camera->deliverFile(QString::fromStdString(bogus));
    // The failure alert has its own prefix and only two buttons, with no sending option.
    ASSERT_TRUE(pump([&] { return alertSays(QStringLiteral("压缩失败{")); }, 30));
    EXPECT_EQ(driver.lastAlert()->buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    // "取消" keeps the camera with its overlay.
    ASSERT_TRUE(driver.pressAlertButton(QStringLiteral("取消")));
    qttest::ScreenDriver::advance(0.5);
    EXPECT_NE(host_->presentedViewController(), nullptr);
    // After "取消" the camera stays presented and its overlay is still in the view.
    EXPECT_NE(compressingOverlay(camera), nullptr);
    // "确定" closes it; nothing was sent.
    camera->deliverFile(QString::fromStdString(bogus));
    ASSERT_TRUE(pump([&] { return alertSays(QStringLiteral("压缩失败{")); }, 30));
    ASSERT_TRUE(driver.pressAlertButton(QStringLiteral("确定")));
    ASSERT_TRUE(pump([&] { return host_->presentedViewController() == nullptr; }, 5));
    // No failed compression ever reaches sendVideoPath.
    EXPECT_TRUE(mediaHost_->videos.empty());
}

}  // namespace
