// The picked-image preview (size choice, edit, confirm, save) and the video
// screen's compression hand-over to the photos picker.
#include "MediaSamples.h"
#include "PhotoLibraryFixture.h"

#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/players/MediaPlayer.h"
#include "media/players/VideoView.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"
#include "media/platform/MediaSession.h"
#include "media/preview/UIImagePickerBrowserVC.h"
#include "media/preview/UIImagePickerBrowserVCDelegate.h"
#include "media/video/VideoFileInfo.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QDir>
#include <QPainter>

#include <filesystem>

namespace picked_media_test {

// Host keeps the source image each confirmed preview hands over, and the picker's video path at
// each finished pick.
struct Host : UIImagePickerBrowserVCDelegate, ZRPHImagePickerControllerDelegate {
    std::vector<QImage> confirmed;
    std::vector<std::string> videos;
    void imagePickerBrowserDidFinish(UIImagePickerBrowserVC& browser) override {
        confirmed.push_back(browser.sourceImage());
    }
    void assetsPickerControllerDidFinishPickingAssets(ZRPHImagePickerController& picker,
                                                      const std::vector<PhotoAssetPtr>&) override {
        videos.push_back(picker.videoPath());
    }
};

// A solid blue picture with a red block over its top-left third, so scaling and filters act on
// real content. A 3000x2000 picture gets a 1000x666 block.
QImage bigPhoto(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(90, 160, 220));
    QPainter(&image).fillRect(QRect(0, 0, w / 3, h / 3), QColor(240, 90, 60));
    return image;
}

class PickedImage : public PhotoLibraryFixture {
protected:
    // Hides any earlier window first, then pushes a new browser without animation under a plain
    // root controller, so settling is enough for it to show.
    UIImagePickerBrowserVC* open(const QImage& image) {
        // One preview on screen at a time: the driver finds buttons by name
        // in every visible window.
        if (window) window->hide();
        window = makeWindow();
        nav = new toolkit::NavigationController(new toolkit::ViewController);
        window->setRootViewController(nav);
        auto* browser = new UIImagePickerBrowserVC;
        browser->setSourceImage(image);
        browser->setDelegate(&host);
        nav->pushViewController(browser, false);
        driver.settle();
        return browser;
    }
    Host host;
    toolkit::Window* window = nullptr;
    toolkit::NavigationController* nav = nullptr;
};

TEST_F(PickedImage, StandardSizeReducesOnlyLargePicturesWhenConfirmed) {
    UIImagePickerBrowserVC* browser = open(bigPhoto(3000, 2000));
    // A new preview starts on the standard size.
    EXPECT_TRUE(browser->isSD());
    ASSERT_TRUE(driver.tap("sdButton"));
    // The pair is the standard size's text and then the full size's text.
    const auto [standard, full] = browser->sizeTexts();
    EXPECT_EQ(driver.lastAlert()->buttons[0], QString::fromUtf8("标清 (%1)").arg(QString::fromStdString(standard)));
    EXPECT_EQ(driver.lastAlert()->buttons[1], QString::fromUtf8("原图 (%1)").arg(QString::fromStdString(full)));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("取消")));
    EXPECT_TRUE(browser->isSD()) << "cancel keeps the choice";
    qttest::ScreenDriver::savePng(window, "media-picked-image-preview");
    ASSERT_TRUE(driver.tap("doneButton"));
    ASSERT_EQ(host.confirmed.size(), 1u);
    // Confirming on the standard size hands over a reduced copy.
    EXPECT_EQ(host.confirmed[0].size(), QSize(1334, 890)) << "its longer side twice the screen's";

    // The second open hides the first preview's window, so the button names below reach only the
    // new one.
    UIImagePickerBrowserVC* small = open(bigPhoto(600, 400));
    const auto sizes = small->sizeTexts();
    EXPECT_EQ(sizes.first, sizes.second) << "a small picture is its own standard copy";
    ASSERT_TRUE(driver.tap("sdButton"));
    // buttons[1] is the full-size choice.
    ASSERT_TRUE(driver.pressAlertButton(driver.lastAlert()->buttons[1]));
    EXPECT_FALSE(small->isSD());
    ASSERT_TRUE(driver.tap("doneButton"));
    EXPECT_EQ(host.confirmed.back().size(), QSize(600, 400));
}

TEST_F(PickedImage, EditingConfirmsAtOnceAndSavingStaysOnTheScreen) {
    UIImagePickerBrowserVC* browser = open(bigPhoto(3000, 2000));
    ASSERT_TRUE(driver.tap("editButton"));
    driver.advance(0.5);
    auto* editor = qobject_cast<ImageEditViewController*>(nav->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(driver.tap("filter2"));
    ASSERT_TRUE(driver.tap("confirmButton"));
    // The confirm alert's direct-send choice tells the host straight away, without a further
    // confirm.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("直接发送")));
    ASSERT_EQ(host.confirmed.size(), 1u);
    EXPECT_EQ(host.confirmed[0].width(), 1334) << "the size choice applies to the edited picture";
    // This pixel lies in the picture's blue area. After the filter its red and blue are equal, so
    // the picture is grey.
    const QColor grey = host.confirmed[0].pixelColor(1000, 1000);
    EXPECT_EQ(grey.red(), grey.blue()) << "black and white";

    driver.settle();
    // Saving is called directly. The library folder, empty in this test, then holds exactly one
    // file at its top level.
    browser->saveBtnHandle();
    EXPECT_EQ(driver.lastAlert()->message, QString::fromUtf8("保存图片成功"));
    EXPECT_EQ(QDir(QString::fromStdString(root)).entryList(QDir::Files).size(), 1);
}

class VideoScreen : public PhotoLibraryFixture {};

TEST_F(VideoScreen, ChooseCompressesAsksWithTheSizeAndHandsThePathToThePicker) {
    // Compressed videos go into a folder under the test's temporary directory, which is reset at
    // the end of the test.
    const std::string folder = dir.path().toStdString() + "/imageCache";
    MediaSession::setDownloadFolder(folder);
    addVideo("Trip/v.mp4", 3);
    openLibrary();
    Host host;
    toolkit::Window* window = makeWindow();
    auto* picker = new ZRPHImagePickerController;
    picker->setDelegate(&host);
    window->setRootViewController(picker);
    driver.settle();
    auto* screen = new ZarvoVideoAssetViewController;
    screen->setVideoAsset(root + "/Trip/v.mp4");
    screen->setPicker(picker);
    screen->setVideoDuration(3);
    picker->navigation()->pushViewController(screen, false);
    driver.settle();
    // The video screen hides the navigation bar while it is shown.
    EXPECT_TRUE(picker->navigation()->isNavigationBarHidden());

    ASSERT_TRUE(driver.tap("okButton"));
    // Compressing starts at once, and its progress text shows on screen.
    EXPECT_TRUE(screen->isCompressing());
    EXPECT_TRUE(driver.visibleTexts().contains(QString::fromUtf8("正在压缩...")));
    ASSERT_TRUE(waitUntil([&] { return !screen->isCompressing(); }));
    const CompressedVideo& video = screen->lastCompressed();
    EXPECT_EQ(std::filesystem::path(video.videoOutPath).parent_path(), std::filesystem::path(folder));
    // The file name has the length of the pattern that outputPathForTime builds from a timestamp.
    EXPECT_EQ(std::filesystem::path(video.videoOutPath).filename().string().size(), std::string("video_20160321143005.mp4").size());
    EXPECT_FALSE(video.thumbImage.isNull());
    EXPECT_NEAR(video.videoDuration, 3, 0.01);
    // The picker already holds the output path when the size question comes up.
    EXPECT_EQ(picker->videoPath(), video.videoOutPath) << "set before the question";
    EXPECT_EQ(driver.lastAlert()->message,
              QString::fromUtf8("压缩视频后的大小为%1,确定要发送吗？").arg(QString::fromStdString(video.fileSizeStr)));
    // Cancel sends nothing but leaves the compressed file on disk.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("取消")));
    EXPECT_TRUE(host.videos.empty());
    EXPECT_TRUE(std::filesystem::exists(video.videoOutPath)) << "the file stays";

    // A second OK compresses again before asking once more.
    ASSERT_TRUE(driver.tap("okButton"));
    ASSERT_TRUE(waitUntil([&] { return !screen->isCompressing(); }));
    // Save-and-send hands the new path to the host, then shows a save-success alert.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("保存相册并发送")));
    ASSERT_EQ(host.videos.size(), 1u);
    EXPECT_EQ(host.videos[0], screen->lastCompressed().videoOutPath);
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("保存成功！"));
    EXPECT_NEAR(VideoFileInfo::duration(host.videos[0]), 3, 0.3);
    MediaSession::setDownloadFolder("");
}

TEST_F(VideoScreen, ShowsTheFirstFrameBeforePlayingAndThePlayImageAfterTheEnd) {
    addVideo("Trip/v.mp4", 1);
    toolkit::Window* window = makeWindow();
    auto* screen = new ZarvoVideoAssetViewController;
    screen->setVideoAsset(root + "/Trip/v.mp4");
    window->setRootViewController(new toolkit::NavigationController(screen));
    driver.settle();
    // Waits for a first frame, so the screen is not black before playing starts.
    ASSERT_TRUE(waitUntil([&] { return !screen->contentView()->currentFrame().isNull(); })) << "not a black screen";
    EXPECT_EQ(screen->player()->rate(), 0) << "nothing plays before the tap";
    qttest::ScreenDriver::savePng(window, "media-video-screen-before-play");

    const QImage play = UIImageBrom::imageWithName("short_video_preview_play@2x.png");
    const QImage pause = UIImageBrom::imageWithName("short_video_preview_pause@2x.png");
    // Two rounds check that playing after the end starts over from the beginning.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(driver.tap("playButton"));
        ASSERT_TRUE(waitUntil([&] { return screen->player()->rate() == 1; }));
        EXPECT_EQ(screen->playButton()->currentImage(), pause);
        ASSERT_TRUE(waitUntil([&] { return screen->player()->rate() == 0; })) << "round " << round;
        driver.settle();
        EXPECT_EQ(screen->playButton()->currentImage(), play) << "round " << round;
        // After the end, the player has gone back near the start.
        EXPECT_LT(screen->player()->currentTime(), 0.3);
    }
}

TEST(VideoScreenNames, FollowTheTapTime) {
    const QDateTime tap(QDate(2016, 3, 21), QTime(14, 30, 5));
    // The time is passed as seconds since the epoch; the name is "video_" followed by the time's
    // digits from the year down to the second.
    EXPECT_EQ(ZarvoVideoAssetViewController::outputPathForTime("/d", tap.toMSecsSinceEpoch() / 1000.0),
              "/d/video_20160321143005.mp4");
    // A missing file gives -1.
    EXPECT_EQ(ZarvoVideoAssetViewController::getFileSize("/no/such/file"), -1);
}

}  // namespace picked_media_test
