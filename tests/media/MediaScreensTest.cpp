// The media layer's entry points for the input bar and the chat cells.
#include "MediaSamples.h"
#include "PhotoLibraryFixture.h"

#include "media/api/MediaScreens.h"
#include "media/camera/CameraViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/platform/MediaSession.h"
#include "media/video/VideoFileInfo.h"

#include "toolkit/screens/Window.h"

#include <filesystem>

namespace media_screens_test {

class MediaScreensApi : public PhotoLibraryFixture {};

TEST_F(MediaScreensApi, ThePickerOpensAsTheInputBarConfiguresIt) {
    openLibrary();
    toolkit::Window* window = makeWindow();
    auto* host = new toolkit::ViewController;
    window->setRootViewController(host);
    // Settling first puts the host on screen before the picker is presented over it.
    driver.settle();
    ZRPHImagePickerController* picker = MediaScreens::presentPhotoPicker(host, nullptr);
    driver.advance(0.5);
    EXPECT_EQ(host->presentedViewController(), picker);
    EXPECT_EQ(picker->colsInPortrait, 4);
    EXPECT_EQ(picker->title(), QString::fromUtf8("选取照片"));
    EXPECT_TRUE(driver.visibleTexts().contains(QString::fromUtf8("选取照片")));
}

TEST_F(MediaScreensApi, CompressionLandsInTheDownloadFolderWithItsFacts) {
    const std::string folder = dir.path().toStdString() + "/downloads";
    MediaSession::setDownloadFolder(folder);
    std::optional<CompressedVideo> got;
    // The sentinel tells whether the callback has run at all, whatever error text it passes.
    std::string error = "none yet";
    auto session = MediaScreens::compressVideo(media_samples::clip(2, 640, 480), [&](const auto& video, const auto& e) {
        got = video;
        error = e;
    });
    ASSERT_TRUE(waitUntil([&] { return error != "none yet"; }));
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(std::filesystem::path(got->videoOutPath).parent_path(), std::filesystem::path(folder));
    // The 640 x 480 clip gives a 480 x 360 thumbnail, the same 4:3 shape.
    EXPECT_EQ(got->thumbImage.size(), QSize(480, 360));
    EXPECT_NEAR(got->videoDuration, 2, 0.2);
    EXPECT_FALSE(got->fileSizeStr.empty());

    MediaScreens::compressVideo(folder + "/missing.mov", [&](const auto& video, const auto& e) {
        got = video;
        error = e;
    });
    // got still holds the first video, so its turning empty shows that the missing file's callback
    // has run.
    ASSERT_TRUE(waitUntil([&] { return !got; }));
    EXPECT_FALSE(error.empty());
    // The download folder is process-wide; clearing it keeps it out of later tests.
    MediaSession::setDownloadFolder("");
}

TEST_F(MediaScreensApi, PickedPicturesBecomeJpegBytesUpright) {
    const std::string path = addPicture("big.jpg", 3000, 1000, 6);
    auto library = openLibrary();
    const PhotoAssetPtr asset = library->fetchAssetsWithMediaTypes({1}).objectAtIndex(0);
    // true asks for the full size, which is the stored file byte for byte.
    const std::string original = MediaScreens::jpegDataForAsset(asset, true);
    EXPECT_EQ(original.size(), std::filesystem::file_size(path)) << "full size is the stored file";
    QImage standard;
    ASSERT_TRUE(standard.loadFromData(QByteArray::fromStdString(MediaScreens::jpegDataForAsset(asset, false))));
    // Tag 6 makes the 3000 x 1000 bitmap 1000 x 3000 upright; with the long side at 1334, 1000 *
    // 1334 / 3000 = 444.7 rounds to 445.
    EXPECT_EQ(standard.size(), QSize(445, 1334)) << "upright, its longer side twice the screen's";
    QImage turned;
    ASSERT_TRUE(turned.loadFromData(QByteArray::fromStdString(
        MediaScreens::jpegData(OrientedImage{QImage(40, 20, QImage::Format_RGB32), ImageOrientation::Left}))));
    EXPECT_EQ(turned.size(), QSize(20, 40));
}

}  // namespace media_screens_test
