// Voice in the one-to-one chat: the screen plays one voice at a time
// through the input layer's player (the file output here, having no sound
// device), tells every voice cell the position once a second and the
// download progress, fetches a voice given by its address into the voice
// cache first, and drives the recording overlays.
#include "ChatScreenFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "chat/base/ChatNotifications.h"
#include "chat/cells/voice/SingleChatVoiceCell.h"
#include "chat/single/ImChatVC.h"
#include "general/overlays/VoiceRecordingView.h"
#include "general/overlays/VoiceTimeRemindView.h"
#include "input/audio/AudioOutput.h"
#include "input/audio/QtAudioOutput.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/PathManage.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "im/payloads/VoicePayload.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "xmpp/facade/XmppEventType.h"
#include "service/ServicePaths.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"

#include <QFile>
#include <QLabel>

#include <cmath>

namespace chattest {
namespace {

// Seconds of a tone as AMR.
std::string toneAmr(double seconds) {
    // Tests voice playback, voice download and the recording overlays in the chat with bob.
    // toneAmr and writeVoice build real AMR files from a 440 Hz tone, so the input layer's player
    // can decode and time them. SetUp registers two observers, owned by the test object: one
    // records each play-progress notification as (message id, seconds), the other counts
    // download-progress notifications. The tests then read these to tell whether a voice plays,
    // which voice it is, and whether it stopped. TearDown removes the observers before the fixture
    // goes, so no later notification reaches a destroyed test.
    std::string pcm;
    // 8000 samples per second, so 2.5 seconds give 20000 samples.
    const int samples = static_cast<int>(seconds * 8000);
    for (int i = 0; i < samples; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 8000));
        // Each 16-bit sample is written low byte first, so 20000 samples make 40000 bytes.
        pcm.push_back(static_cast<char>(v & 0xFF));
        pcm.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    // A failed encoding gives an empty string.
    return EncodeWAVEToAMR(pcm, 1, 16).value_or("");
}

class ChatVoice : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        if (IsSkipped()) return;
        base::NotificationCenter::defaultCenter().addObserver(
            ChatNotifications::kNotifyPlayProcess,
            [this](const base::Notification& note) {
                // Each record holds the playing message's id and its position in seconds.
                positions_.emplace_back(note.userInfo[ChatNotifications::kNotifyPlayVoiceTimeMsgId].get<std::string>(),
                                        note.userInfo[ChatNotifications::kNotifyPlayVoiceTimeTime].get<double>());
            },
            this);
        base::NotificationCenter::defaultCenter().addObserver(
            ChatNotifications::kNotifyDownloadProgress, [this](const base::Notification&) { ++progressReports_; }, this);
    }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        ChatScreenTest::TearDown();
    }
    std::string writeVoice(const std::string& name, double seconds) {
        // The file lands in the test's home, named after the given name with an .amr suffix.
        const std::string path = home_->path() + "/" + name + ".amr";
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::WriteOnly);
        const std::string amr = toneAmr(seconds);
        file.write(amr.data(), static_cast<qint64>(amr.size()));
        return path;
    }
    std::vector<std::pair<std::string, double>> positions_;
    int progressReports_ = 0;
};

TEST_F(ChatVoice, OneVoicePlaysAtATimeAndEveryCellHearsItsPosition) {
    const std::string first = writeVoice("first", 2.5);
    const std::string second = writeVoice("second", 1.5);
    openChat();
    chat_->playVoiceWithMsgIdWithFilePath(std::string("V1"), first);
    ASSERT_TRUE(waitUntil([&] { return !positions_.empty(); }));
    EXPECT_TRUE(chat_->playingVoiceWithMsgId("V1"));
    EXPECT_EQ(positions_.front().first, "V1");
    // About one second of virtual time brings the next position report.
    driver.advance(1.05);
    ASSERT_GE(positions_.size(), 2u);
    EXPECT_EQ(positions_.back().first, "V1");
    // The last report is about 1 second, give or take 0.1.
    EXPECT_NEAR(positions_.back().second, 1, 0.1);
    EXPECT_EQ(chat_->playCurrentTime(), 1);

    // Another voice takes over.
    chat_->playVoiceWithMsgIdWithFilePath(std::string("V2"), second);
    // Starting V2 makes V1 stop, and the reports switch to V2.
    ASSERT_TRUE(waitUntil([&] { return positions_.back().first == "V2"; }));
    EXPECT_FALSE(chat_->playingVoiceWithMsgId("V1"));
    EXPECT_TRUE(chat_->playingVoiceWithMsgId("V2"));
    // It ends: nothing plays, and no more positions come.
    driver.advance(2);
    EXPECT_FALSE(chat_->playingMsgId());
    const size_t reported = positions_.size();
    driver.advance(2);
    // Once playback ended, no further positions are reported.
    EXPECT_EQ(positions_.size(), reported);
    // Stopping by a nil id.
    chat_->playVoiceWithMsgIdWithFilePath(std::string("V1"), first);
    waitUntil([&] { return chat_->playingMsgId().has_value(); }, 5);
    // A nullopt id with an empty path stops whatever is playing.
    chat_->playVoiceWithMsgIdWithFilePath(std::nullopt, "");
    EXPECT_FALSE(chat_->playingMsgId());
    EXPECT_FALSE(chat_->voicePlayer()->playing());
}

TEST_F(ChatVoice, AVoiceGivenByItsAddressIsFetchedIntoTheVoiceCacheThenPlayed) {
    // The served file sits under kFileRoot, and address is the HTTP URL for it.
    accounts_->setFile(std::string(ServicePaths::kFileRoot) + "/voice/remote.amr", toneAmr(1.2));
    const std::string address = service_.url(ServicePaths::kFileRoot) + "/voice/remote.amr";
    storeMessage("V3", now() - 10, 1, 16, 2,
                 "{\"HttpUrl\":\"\",\"FileName\":\"remote-voice\",\"Seconds\":1,\"filepath\":\"" + address + "\"}");
    openChat();
    chat_->playVoiceWithMsgIdWithFilePath(std::string("V3"), address);
    ASSERT_TRUE(waitUntil([&] { return !positions_.empty(); })) << "the voice never started";
    EXPECT_EQ(positions_.front().first, "V3");
    // The fetch reported download progress at least once before playback started.
    EXPECT_GT(progressReports_, 0);
    // The fetched file is cached under the payload's FileName with an amr extension.
    EXPECT_TRUE(PathManage::fileExistsAtPath(PathManage::getPathByFileName("remote-voice", "amr")));
}

TEST_F(ChatVoice, HidingTheChatStopsTheVoice) {
    const std::string first = writeVoice("first", 2.5);
    openChat();
    chat_->playVoiceWithMsgIdWithFilePath(std::string("V1"), first);
    ASSERT_TRUE(waitUntil([&] { return !positions_.empty(); }));
    // Pushing another screen over the chat hides it. The extra second of virtual time lets the
    // push finish.
    nav_->pushViewController(new toolkit::ViewController, false);
    driver.advance(1);
    EXPECT_FALSE(chat_->playingMsgId());
    EXPECT_FALSE(chat_->voicePlayer()->playing());
}

TEST_F(ChatVoice, WithoutASoundDeviceATappedVoiceSaysSoAndStopsPlaying) {
    // The test only makes sense on a machine that has no sound device.
    if (QtAudioOutputFactory::available()) GTEST_SKIP() << "this machine has a sound device";
    // No file output asked for either: nothing can be heard.
    ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(AudioOutputFactory::kFileSettingKey);
    const std::string voice = writeVoice("unheard", 2);
    storeMessage("V5", now() - 10, 1, 16, 2,
                 "{\"HttpUrl\":\"\",\"FileName\":\"unheard\",\"Seconds\":2,\"filepath\":\"" + voice + "\"}");
    openChat();
    auto* cell = dynamic_cast<SingleChatVoiceCell*>(
        chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("V5"), 0)));
    ASSERT_TRUE(cell);
    // Tapped where a person sees the bubble.
    QWidget* bubble = cell->backView();
    // The tap is aimed at the bubble's center in window coordinates, the place a person would
    // touch.
    ASSERT_TRUE(driver.tapAt(window_, bubble->mapTo(window_, bubble->rect().center())));
    driver.advance(0.5);
    const auto alert = driver.lastAlert();
    ASSERT_TRUE(alert && alert->isOpen()) << "nothing told the user";
    EXPECT_EQ(alert->message, QString::fromUtf8(RemoteAudioPlayer::kNoSoundDeviceMessage));
    EXPECT_FALSE(chat_->playingMsgId()) << "the voice still shows as playing";
    auto* shown = chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("V5"), 0));
    ASSERT_TRUE(shown);
    auto* seconds = shown->findChild<QLabel*>("secondsLabel");
    ASSERT_TRUE(seconds);
    // The seconds label still reads 02'' for a 2-second voice.
    EXPECT_EQ(seconds->text(), QString::fromUtf8("02''")) << "the row shows a voice that plays";
    const size_t reported = positions_.size();
    driver.advance(2);
    // A voice that never played sends no position reports.
    EXPECT_EQ(positions_.size(), reported);
}

TEST_F(ChatVoice, TheRecordingOverlaysFollowTheBar) {
    openChat();
    chat_->beginDoVoiceRecord();
    EXPECT_TRUE(chat_->recordingView()->isVisible());
    // The power value and the cancel state 1 drive the recording overlay. With state 1 the cancel
    // hint shows.
    chat_->updateVoiceViewHeightInVCWithPower(150);
    chat_->voiceMaybeCancelWithState(1);
    EXPECT_TRUE(chat_->recordingView()->model().cancelVisible());
    // Cancelled: nothing more is shown.
    chat_->voiceRecordWillFinishedIsTrue(false, true);
    EXPECT_FALSE(chat_->recordingView()->isVisible());
    EXPECT_FALSE(chat_->remindView()->isVisible());
    EXPECT_FALSE(chat_->recordingView()->model().cancelVisible());
    // Too short: the notice for half a second.
    chat_->beginDoVoiceRecord();
    // Finishing with (false, false) is a recording that was too short. The reminder stays about
    // half a second, so 0.6 seconds hide it.
    chat_->voiceRecordWillFinishedIsTrue(false, false);
    EXPECT_FALSE(chat_->recordingView()->isVisible());
    EXPECT_TRUE(chat_->remindView()->isVisible());
    driver.advance(0.6);
    EXPECT_FALSE(chat_->remindView()->isVisible());
}

// The bar hands over a recording whose upload failed (no address, the local
// AMR file): it is kept as a failed voice message, stored so, and goes out
// (uploaded again) only when the user sends it again from its failed mark.
TEST_F(ChatVoice, AVoiceWhoseUploadFailedIsKeptFailedAndSentAgainFromItsMark) {
    const std::string path = writeVoice("unsent", 2);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string amr = file.readAll().toStdString();
    openChat();
    // A nullopt address stands for a recording whose upload failed.
    chat_->sendVoiceUrl(std::nullopt, 2, amr, "unsent", path);

    const MessagePtr failed = chat_->messageList().back();
    EXPECT_EQ(failed->messageType, 2);
    EXPECT_EQ(failed->messageState, Message::kFailed);
    // The payload keeps the local path, which a resend needs to upload the file again.
    EXPECT_EQ(VoicePayload::fromJson(failed->message).filePath, path);
    EXPECT_EQ(IMDataManager::shareInstance()->getMsgsByMsgId(failed->messageId())["MsgState"], Message::kFailed);
    driver.advance(0.5);
    auto* cell = dynamic_cast<SingleChatVoiceCell*>(
        chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf(failed->messageId()), 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->msgSendFailedImageView()->isVisible());
    qttest::ScreenDriver::savePng(window_, "chat_voice_failed");

    ASSERT_TRUE(driver.tap(cell->msgSendFailedImageView()));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("重发")));
    // The failed row goes first and the new one follows: the list can be empty in between.
    ASSERT_TRUE(waitUntil([&] {
        return rowOf(failed->messageId()) == -1 && !chat_->messageList().empty() &&
               chat_->messageList().back()->messageType == 2;
    }));
    const MessagePtr again = chat_->messageList().back();
    EXPECT_NE(again->messageId(), failed->messageId());
    EXPECT_FALSE(IMDataManager::shareInstance()->getMsgsByMsgId(failed->messageId()).is_object());
    // The first voice bob gets is the one sent again, with its address.
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msgId"], again->messageId());
    const VoicePayload voice = VoicePayload::fromJson((*received)["msg"].get<std::string>());
    // The resent voice now carries an uploaded address and keeps its 2 seconds.
    EXPECT_FALSE(voice.httpUrl.empty());
    EXPECT_EQ(voice.seconds, 2);
}

}  // namespace
}  // namespace chattest
