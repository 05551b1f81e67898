// The "+" panel's album and camera results through the media pickers'
// interface (played by the test): pictures as JPEG within the screen's
// pixels, the progress overlay, videos with their size text and length,
// the camera's photo preview and the compression of a movie.
#include "PanelTestFixture.h"

#include "input/panels/IMTextBarExpandView.h"
#include "input/pickers/FileSizeText.h"
#include "input/widgets/StateButton.h"
#include "toolkit/drawing/ImageCodec.h"

#include <QImage>

using namespace inputtest;

namespace {

class MediaResultsTest : public PanelTest {
protected:
    struct VideoCall {
        std::string path, size;
        double duration;
    };
    class MediaHost : public BarHost {
    public:
        std::vector<VideoCall> videos;
        void sendVideoPath(const std::string& path, const QImage&, const std::string& size, double duration) override
        {
            videos.push_back({path, size, duration});
        }
    };

    void SetUp() override
    {
        PanelTest::SetUp();
        mediaHost_ = new MediaHost;
        window_->setRootViewController(mediaHost_);
        host_ = mediaHost_;
        qttest::ScreenDriver::settle();
        bar_ = makeBar();
        driver.tap(bar_->expandButton());
        qttest::ScreenDriver::advance(0.5);
    }
    void tapItem(int type) { driver.tap(bar_->expandView()->findChild<StateButton*>(QStringLiteral("expandItem%1").arg(type))); }

    static MediaPickers::PickedAsset picture(QSize size, bool fails = false)
    {
        MediaPickers::PickedAsset asset;
        asset.kind = MediaPickers::PickedAsset::Kind::Image;
        asset.image = [size, fails](const QSize& target) {
            if (fails) return QImage();
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            return target.isEmpty() ? image : image.scaled(target, Qt::KeepAspectRatio);
        };
        return asset;
    }
    bool waitForImages(size_t count)
    {
        return runMainUntil([&] { return host_->images.size() >= count; });
    }

    MediaHost* mediaHost_ = nullptr;
    IMTextBar* bar_ = nullptr;
};

TEST_F(MediaResultsTest, ThreePicturesInStandardSizeBecomeThreeJpegsWithinTheScreen)
{
    MediaPickers::PhotoPickerResult result;
    for (int i = 0; i < 3; ++i) result.assets.push_back(picture(QSize(4000, 3000)));
    pickers_->nextPick = result;
    tapItem(IMTextBarExpandView::kAlbum);
    ASSERT_TRUE(waitForImages(3));
    for (const auto& data : host_->images) {
        ASSERT_TRUE(data);
        const QImage image = toolkit::ImageCodec::decode(QByteArray::fromStdString(*data));
        EXPECT_EQ(toolkit::ImageCodec::format(QByteArray::fromStdString(*data)), QStringLiteral("jpeg"));
        EXPECT_LE(image.width(), 750);
        EXPECT_LE(image.height(), 1334);
    }
    // The bar drops to its resting place; the next report asks to scroll.
    EXPECT_FALSE(bar_->isFirst());
    EXPECT_TRUE(host_->heights.back().second);
}

TEST_F(MediaResultsTest, FullSizeKeepsThePicturesPixels)
{
    MediaPickers::PhotoPickerResult result;
    result.original = true;
    result.assets.push_back(picture(QSize(3000, 2000)));
    pickers_->nextPick = result;
    tapItem(IMTextBarExpandView::kAlbum);
    ASSERT_TRUE(waitForImages(1));
    EXPECT_EQ(toolkit::ImageCodec::decode(QByteArray::fromStdString(*host_->images[0])).size(), QSize(3000, 2000));
}

TEST_F(MediaResultsTest, TheOverlayClosesAlsoWhenEveryPictureDrops)
{
    MediaPickers::PhotoPickerResult result;
    result.assets.push_back(picture(QSize(10, 10), true));
    result.assets.push_back(picture(QSize(10, 10), true));
    pickers_->nextPick = result;
    tapItem(IMTextBarExpandView::kAlbum);
    auto* hud = host_->view()->findChild<ProgressHUD*>();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->detailsLabelText(), QStringLiteral("正在获取图片..."));
    ASSERT_TRUE(runMainUntil([&] { qttest::ScreenDriver::advance(0.2); return !hud->isVisible(); }));
    EXPECT_TRUE(host_->images.empty());
}

TEST_F(MediaResultsTest, APickedVideoGoesWithItsSizeTextAndWholeSeconds)
{
    const std::string path = home_.path() + "/clip.mp4";
    writeFile(path, std::string(2048 * 1024, 'm'));
    MediaPickers::PhotoPickerResult result;
    MediaPickers::PickedAsset video;
    video.kind = MediaPickers::PickedAsset::Kind::Video;
    video.videoPath = path;
    video.duration = 61.9;
    video.thumbnail = [] { return QImage(8, 8, QImage::Format_RGB32); };
    result.assets.push_back(video);
    pickers_->nextPick = result;
    tapItem(IMTextBarExpandView::kAlbum);
    ASSERT_EQ(mediaHost_->videos.size(), 1u);
    EXPECT_EQ(mediaHost_->videos[0].path, path);
    EXPECT_EQ(mediaHost_->videos[0].duration, 61);
    EXPECT_EQ(mediaHost_->videos[0].size, "2.00MB");
}

TEST(FileSizeTextTest, SizesDivideWhileAboveAThousand)
{
    EXPECT_EQ(FileSizeText::CapacityTransformStrWithSize(999), "999.00B");
    EXPECT_EQ(FileSizeText::CapacityTransformStrWithSize(1001), "0.98KB");
    EXPECT_EQ(FileSizeText::CapacityTransformStrWithSize(5 * 1024 * 1024), "5.00MB");
    EXPECT_EQ(FileSizeText::CapacityTransformStrWithSize(-1), "-1.00B");
    EXPECT_EQ(FileSizeText::getFileSize("/no/such/file"), -1);
}

TEST_F(MediaResultsTest, ACameraPhotoIsPreviewedAndSentAtQualityEighty)
{
    QImage shot(640, 480, QImage::Format_RGB32);
    shot.fill(Qt::yellow);
    pickers_->nextShot = MediaPickers::CameraResult{MediaPickers::CameraResult::Kind::Image, shot, {}};
    tapItem(IMTextBarExpandView::kCamera);
    ASSERT_EQ(host_->images.size(), 1u);
    EXPECT_EQ(pickers_->previewed.size(), QSize(640, 480));
    EXPECT_EQ(toolkit::ImageCodec::decode(QByteArray::fromStdString(*host_->images[0])).size(), QSize(640, 480));
    qttest::ScreenDriver::advance(1);
    EXPECT_EQ(host_->presentedViewController(), nullptr) << "the camera goes";
}

TEST_F(MediaResultsTest, ACameraMovieIsCompressedThenSentAfterTheSizeQuestion)
{
    const std::string movie = home_.path() + "/capture.mov";
    writeFile(movie, std::string(9000, 'c'));
    pickers_->nextShot = MediaPickers::CameraResult{MediaPickers::CameraResult::Kind::Movie, {}, movie};
    tapItem(IMTextBarExpandView::kCamera);
    ASSERT_EQ(pickers_->exports.size(), 1u);
    EXPECT_EQ(pickers_->exports[0].first, movie);
    EXPECT_NE(pickers_->exports[0].second.find("/video_"), std::string::npos);
    auto alert = driver.lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("压缩视频后的大小为2.93KB,确定要发送吗？"));
    EXPECT_EQ(alert->buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("直接发送"), QStringLiteral("保存相册并发送")}));
    ASSERT_NE(pickers_->camera->view()->findChild<QWidget*>("compressingOverlay"), nullptr);
    // Cancel keeps the camera with its overlay; asking again is the caller's.
    driver.pressAlertButton(QStringLiteral("取消"));
    EXPECT_TRUE(mediaHost_->videos.empty());
    EXPECT_EQ(host_->presentedViewController(), pickers_->camera);

    host_->presentedViewController()->dismissViewControllerAnimated(false);
    qttest::ScreenDriver::settle();
    tapItem(IMTextBarExpandView::kCamera);
    driver.pressAlertButton(QStringLiteral("保存相册并发送"));
    ASSERT_EQ(mediaHost_->videos.size(), 1u);
    EXPECT_EQ(mediaHost_->videos[0].duration, 61);
    EXPECT_EQ(pickers_->albumSaves, std::vector<std::string>{movie}) << "the captured movie, not the compressed one";
    qttest::ScreenDriver::advance(1);
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(MediaResultsTest, AFailedCompressionSendsNothing)
{
    pickers_->exportSucceeds = false;
    pickers_->nextShot = MediaPickers::CameraResult{MediaPickers::CameraResult::Kind::Movie, {}, home_.path() + "/x.mov"};
    tapItem(IMTextBarExpandView::kCamera);
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, QStringLiteral("压缩失败{no codec}"));
    driver.pressAlertButton(QStringLiteral("确定"));
    qttest::ScreenDriver::advance(1);
    EXPECT_TRUE(mediaHost_->videos.empty());
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(MediaResultsTest, WithoutACameraTheBarSaysSo)
{
    pickers_->cameraAvailable = false;
    tapItem(IMTextBarExpandView::kCamera);
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, QStringLiteral("没有可用的相机"));
    EXPECT_EQ(pickers_->cameras, 0);
}

}  // namespace
