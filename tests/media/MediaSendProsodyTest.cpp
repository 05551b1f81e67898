// Media end to end below the chat screen, between two real accounts on
// prosody: a picture picked in the grid and edited is uploaded and sent by
// alice's IM manager and received by bob, whose side downloads it; a video
// recorded with the camera (its stand-in) is compressed, uploaded, sent,
// received, downloaded by bob's video player and played there.
#include "MediaSamples.h"

#include "im/ImProsodyFixture.h"

#include "media/camera/CameraViewController.h"
#include "media/camera/CameraViewControllerDelegate.h"
#include "media/camera/FileCameraSource.h"
#include "media/controls/MediaButton.h"
#include "media/editing/ImageEditViewController.h"
#include "media/imaging/ImageFilterPresets.h"
#include "media/imaging/ImageUtil.h"
#include "media/library/PhotoLibrary.h"
#include "media/pickers/photos/ZRPHGridViewCell.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"
#include "media/platform/MediaSession.h"
#include "media/platform/MediaSettings.h"
#include "media/players/MediaPlayer.h"
#include "media/players/VideoView.h"
#include "media/players/ZarvoMoviePlayer.h"
#include "media/players/ZarvoVideoPlayerVC.h"
#include "media/video/VideoExportSession.h"
#include "media/video/VideoFileInfo.h"

#include "im/file/FileMessageManager.h"
#include "im/file/RelativeFileUrl.h"
#include "im/manager/ImNotifications.h"
#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "xmpp/facade/XmppEventType.h"

#include "qtsupport/ScreenDriver.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include "base/HttpClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace media_send_test {

using base::Value;
namespace N = ImNotifications;

// What the input bar does with the pickers' and the camera's results.
struct InputBarStandIn : ZRPHImagePickerControllerDelegate, CameraViewControllerDelegate {
    // Filled by the editor's send, one image per send.
    std::vector<QImage> edited;
    std::vector<std::string> movies;
    void assetsPickerControllerDidFinishEditWithImage(ZRPHImagePickerController&, const QImage& image) override {
        edited.push_back(image);
    }
    // Only movies are kept; a still picture from the camera is dropped.
    void cameraViewCaontrollerDidFinishPickingMediaWithInfo(CameraViewController&, const PickedMediaInfo& info) override {
        if (info.isMovie()) movies.push_back(info.mediaURL);
    }
};

class MediaSendProsody : public ImProsodyFixture {
protected:
    void SetUp() override {
        ImProsodyFixture::SetUp();
        // Nothing more is set up when the base fixture skipped the test or failed in its own
        // SetUp.
        if (IsSkipped() || HasFatalFailure()) return;
        // A file store of the test's own is installed on the test service at
        // ServicePaths::kFileRoot before alice logs in or uploads anything.
        files_ = std::make_unique<StandInFileStore>(service_, ServicePaths::kFileRoot);
        files_->install();
        library_ = home_.path() + "/Pictures";
        std::filesystem::create_directories(library_);
        MediaSettings::setPhotoLibraryFolder(library_);
        // Dropping the shared library makes its next use read the new folder instead of an earlier
        // one.
        PhotoLibrary::setSharedPhotoLibrary(nullptr);
        window_ = std::make_unique<toolkit::Window>();
        window_->show();
    }
    void TearDown() override {
        // The window goes first, then every MediaSession setting the tests change is reset, all
        // before the base fixture's own TearDown.
        window_.reset();
        PhotoLibrary::setSharedPhotoLibrary(nullptr);
        MediaSession::setManager(nullptr);
        MediaSession::setDownloadFolder("");
        MediaSession::setFileHost("");
        ImProsodyFixture::TearDown();
    }
    // Polls done, moving the screen clock on by 50 ms at each poll so animations and timers
    // advance; seconds (20 by default) is the limit handed to waitUntil.
    bool pump(const std::function<bool()>& done, double seconds = 20) {
        return waitUntil([&] {
            qttest::ScreenDriver::advance(0.05);
            return done();
        }, seconds);
    }
    // What bob's side does with a relative file address: fetch it from the file host.
    std::string fetch(const std::string& relative) {
        // A failed reply yields an empty string, which the caller's JPEG load then rejects.
        const auto reply = base::HttpClient::shared().get(RelativeFileUrl::absolute(manager_->innerFileHost(), relative));
        return reply.ok() ? reply.body : std::string();
    }

    std::unique_ptr<StandInFileStore> files_;
    std::string library_;
    std::unique_ptr<toolkit::Window> window_;
    qttest::ScreenDriver driver_;
    InputBarStandIn bar_;
};

TEST_F(MediaSendProsody, APictureEditedInThePickerReachesBob) {
    // 1600 x 1200 in the Trip folder, which the picker shows as an album.
    media_samples::jpeg(library_ + "/Trip/beach.jpg", 1600, 1200);
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    MediaSession::setManager(manager_);
    ProsodyPeer& b = bob();

    // Picked in the grid, edited with a look, sent from the editor.
    auto* picker = new ZRPHImagePickerController;
    picker->colsInPortrait = 4;
    picker->setDelegate(&bar_);
    window_->setRootViewController(picker);
    qttest::ScreenDriver::settle();
    ASSERT_TRUE(driver_.tap("Trip"));
    qttest::ScreenDriver::advance(0.5);
    auto* grid = qobject_cast<ZRPHGridViewController*>(picker->navigation()->topViewController());
    ASSERT_TRUE(grid);
    // The grid fills its cells after the push; tapping before cell 0 exists would fail.
    ASSERT_TRUE(pump([&] { return grid->collectionView()->cellForItem(0) != nullptr; }));
    ASSERT_TRUE(driver_.tap(grid->collectionView()->cellForItem(0)));
    ASSERT_TRUE(driver_.tap("editButton"));
    ASSERT_TRUE(pump([&] { return qobject_cast<ImageEditViewController*>(picker->navigation()->topViewController()); }));
    qttest::ScreenDriver::advance(0.5);
    ASSERT_TRUE(driver_.tap("filter3"));
    ASSERT_TRUE(driver_.tap("confirmButton"));
    // The editor asks how to finish; this choice hands the edited image to the delegate.
    ASSERT_TRUE(driver_.pressAlertButton(QString::fromUtf8("直接发送")));
    // Exactly one image came back through assetsPickerControllerDidFinishEditWithImage.
    ASSERT_EQ(bar_.edited.size(), 1u);
    const QImage edited = bar_.edited[0];

    // The input bar's part: the JPEG goes up and out through alice's IM manager.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    edited.save(&buffer, "JPEG", 90);
    // Listening starts before the upload so a quick send notification is not missed; the failure
    // notification is recorded as well.
    NotificationLog log({N::kXmppStreamDidSendMessage, N::kXmppStreamSendMessageFailed});
    auto transfers = FileMessageManager::create(manager_->serviceContext());
    auto message = manager_->createMessageWithMsg("[image]", std::nullopt, b.jid, Message::kSingleChat, 1);
    transfers->updateLoadFile(jpeg.toStdString(), message, 1, "jpg", b.jid);
    ASSERT_TRUE(log.waitFor(N::kXmppStreamDidSendMessage, 1, 30)) << server_->logTail();

    // Bob receives the picture's mark-up and fetches the file it names.
    auto received = b.waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received) << server_->logTail();
    const std::string markup = (*received)["msg"].get<std::string>();
    // The first value attribute in the mark-up holds the file's relative address.
    const auto match = QRegularExpression("value=\"([^\"]+)\"").match(QString::fromStdString(markup));
    ASSERT_TRUE(match.hasMatch()) << markup;
    const std::string bytes = fetch(match.captured(1).toStdString());
    QImage got;
    ASSERT_TRUE(got.loadFromData(QByteArray::fromStdString(bytes), "JPEG"));
    // Edited at the screen's pixel size (standard quality), as sent.
    EXPECT_EQ(got.size(), edited.size());
    // 1600 x 1200 brought to 750 wide gives 1200 * 750 / 1600 = 562.5, so 563 high; the mark-up
    // carries the same numbers.
    EXPECT_EQ(edited.size(), QSize(750, 563));
    EXPECT_NE(markup.find("width=750 height=563"), std::string::npos) << markup;
    // The look arrived: sepia-grey, red equals blue.
    const QColor middle = got.pixelColor(800, 900);
    EXPECT_NEAR(middle.red(), middle.blue(), 6);
}

TEST_F(MediaSendProsody, ARecordedVideoIsCompressedSentAndPlayedOnTheOtherSide) {
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    MediaSession::setManager(manager_);
    ProsodyPeer& b = bob();

    // Recorded with the camera (its stand-in plays the project's clip).
    auto* source = new FileCameraSource(MediaSettings::shippedCameraStandInVideo());
    auto* camera = new CameraViewController(source);
    camera->setDelegate(&bar_);
    window_->setRootViewController(new toolkit::NavigationController(camera));
    qttest::ScreenDriver::settle();
    // Tapping waits until the source has a picture, so the camera screen is live.
    ASSERT_TRUE(pump([&] { return !source->currentPicture().isNull(); }));
    // Switches the camera to video before recording starts.
    ASSERT_TRUE(driver_.tap("videoBtn"));
    ASSERT_TRUE(driver_.tap("recordingButton"));
    ASSERT_TRUE(pump([&] { return source->isRecording(); }));
    QElapsedTimer recording;
    recording.start();
    // A timed pause of about 1.5 s of recording; its result is not checked.
    pump([&] { return recording.elapsed() > 1500; });
    ASSERT_TRUE(driver_.tap("recordingButton"));
    // The second tap stops recording, and the movie reaches the delegate asynchronously.
    ASSERT_TRUE(pump([&] { return !bar_.movies.empty(); }));

    // Compressed into alice's download folder, then uploaded and sent as a video message.
    const auto folder = MediaSession::downloadFolder();
    ASSERT_TRUE(folder);
    const std::string compressed = *folder + "/video_send.mp4";
    // Compresses the recorded movie into alice's download folder under a fixed name that bob's
    // side later looks for.
    auto session = VideoExportSession::create(bar_.movies[0], compressed);
    bool exported = false;
    session->exportAsynchronouslyWithCompletionHandler([&] { exported = true; });
    // Compression gets 60 s, more than the 20 s default.
    ASSERT_TRUE(pump([&] { return exported; }, 60));
    ASSERT_EQ(session->status(), VideoExportSession::Status::Completed) << session->errorDescription();
    const double seconds = VideoFileInfo::duration(compressed);
    EXPECT_GT(seconds, 0.5);
    // Seconds is rounded to the nearest whole number: 1.6 s becomes int(2.1) = 2.
    const Value record{{"FileName", "video_send.mp4"},
                       {"FileSize", std::to_string(std::filesystem::file_size(compressed))},
                       {"Seconds", static_cast<int>(seconds + 0.5)}};
    // Type 32 is what bob is checked to receive below.
    auto message = manager_->createMessageWithMsg(record.dump(), std::nullopt, b.jid, Message::kSingleChat, 32);
    auto transfers = FileMessageManager::create(manager_->serviceContext());
    transfers->uploadFile(compressed, message, b.jid, true);

    auto received = b.waitFor(XmppEventChatMsg, 30);
    ASSERT_TRUE(received) << server_->logTail();
    EXPECT_EQ((*received)["msgType"], Value(32)) << received->dump();
    const std::string body = (*received)["extendInfo"].get<std::string>();
    // extendInfo is the JSON record as bob received it, which must carry a FileUrl.
    const Value got = Value::parse(body);
    ASSERT_TRUE(got.contains("FileUrl")) << body;

    // Bob's side: the video message player downloads it into his folder and plays it.
    const std::string bobFolder = home_.path() + "/bob-downloads";
    // Switches the process-wide session to bob: no manager, his own download folder, and the file
    // host alice's manager reports.
    MediaSession::setManager(nullptr);
    MediaSession::setDownloadFolder(bobFolder);
    MediaSession::setFileHost(manager_->innerFileHost());
    auto* player = new ZarvoVideoPlayerVC;
    player->setMessageBody(body);
    window_->setRootViewController(new toolkit::NavigationController(player));
    qttest::ScreenDriver::settle();
    // Once downloading stops, the sizes must match, showing the whole file arrived.
    ASSERT_TRUE(pump([&] { return !player->isDownloading(); }, 30));
    EXPECT_EQ(std::filesystem::file_size(bobFolder + "/video_send.mp4"), std::filesystem::file_size(compressed));
    // A first decoded frame shows that playback started.
    ASSERT_TRUE(pump([&] { return !player->player()->contentView()->currentFrame().isNull(); }));
    ASSERT_TRUE(pump([&] { return player->player()->player()->duration() > 0; }));
    // The player's duration agrees with what alice measured after compression, within 0.3 s.
    EXPECT_NEAR(player->player()->player()->duration(), seconds, 0.3);
    // Keeps a screenshot of bob's player.
    qttest::ScreenDriver::savePng(window_.get(), "media-received-video");
}

}  // namespace media_send_test
