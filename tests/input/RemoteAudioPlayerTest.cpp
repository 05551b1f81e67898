#include "input/voice/RemoteAudioPlayer.h"

#include "base/LogCapture.h"
#include "base/VirtualClock.h"
#include "input/audio/AudioSession.h"
#include "input/audio/FileAudioOutput.h"
#include "input/audio/MicrophoneSource.h"
#include "input/audio/ProximitySensor.h"
#include "input/audio/QtAudioOutput.h"
#include "input/audio/QtMicrophone.h"
#include "input/audio/WavFile.h"
#include "input/audio/WavFileMicrophone.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/PathManage.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"
#include "service/StandInService.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/SpeechSamples.h"
#include "support/TempHome.h"
#include "InputTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using inputtest::readFile;

namespace {

// Records each delegate call as a short string, errors with their code, so tests can compare whole
// event sequences. Progress values are kept in a separate list.
class PlayerEvents : public RemoteAudioPlayerDelegate {
public:
    void downloadProgress(float progress) override { progress_.push_back(progress); }
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override { events.push_back("ready"); }
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override { events.push_back("start"); }
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override { events.push_back("finish"); }
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int code) override
    {
        events.push_back("error " + std::to_string(code));
    }
    std::vector<std::string> events;
    std::vector<float> progress_;
};

class RemoteAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Empties the main loop first, so work queued by an earlier test cannot fire into this
        // one.
        inputtest::drainMain();
        ASSERT_TRUE(service_.start());
        // The key holds "+", "/" and "=", which must be percent-encoded in a query. The download
        // tests check that it arrives intact.
        session_ = std::make_shared<inputtest::FixedSession>("alice", "k+y/=1", service_.url("/files"));
        // Encoded once per test. The clip serves both as cache content and as the service's reply.
        amr_ = *EncodeWAVEToAMR(speech::pcmBytes(speech::samples(0.5, 31)), 1, 16);
        player_ = makePlayer();
    }
    void TearDown() override
    {
        // The player is released before the service stops, so no download of its own is left
        // talking to a stopped server.
        player_.reset();
        service_.stop();
    }

    // Every player made here shares the fixture's outputs, sensor, session, notification center
    // and delegate.
    std::unique_ptr<RemoteAudioPlayer> makePlayer()
    {
        RemoteAudioPlayer::Platform platform;
        platform.outputs = outputs_;
        platform.sensor = sensor_;
        platform.session = session_;
        platform.center = &center_;
        auto player = std::make_unique<RemoteAudioPlayer>(platform);
        player->setDelegate(events_);
        return player;
    }

    // Looks for the event anywhere in the recorded list, not only at the end. The result tells
    // whether it came before runMainUntil gave up.
    bool waitFor(const std::string& event)
    {
        return inputtest::runMainUntil([&] {
            return std::find(events_->events.begin(), events_->events.end(), event) != events_->events.end();
        });
    }

    // Plays until the sound ends.
    void playToTheEnd(double seconds)
    {
        // Steps of 20 ms, plus five extra, to go past the end of the sound: 0.5 s gives 25 + 5 =
        // 30 steps, or 0.6 s. drainMain then delivers what the end of the sound posted.
        for (int i = 0; i < int(seconds / 0.02) + 5; ++i) clock_->advance(0.02);
        inputtest::drainMain();
    }

    TempHome home_;
    StandInService service_;
    base::NotificationCenter center_;
    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    std::shared_ptr<FileAudioOutputFactory> outputs_ =
        std::make_shared<FileAudioOutputFactory>(home_.path() + "/played", clock_);
    // Made with true, this sensor can monitor; the desk player below uses one made with false.
    std::shared_ptr<ProximitySensor> sensor_ = std::make_shared<ProximitySensor>(true, &center_);
    std::shared_ptr<inputtest::FixedSession> session_;
    std::shared_ptr<PlayerEvents> events_ = std::make_shared<PlayerEvents>();
    std::string amr_;
    std::unique_ptr<RemoteAudioPlayer> player_;
};

TEST_F(RemoteAudioPlayerTest, ACachedMessagePlaysWithoutTheNetworkAndSoundsLikeItsDecodedWav)
{
    // Saving the clip under the name "cached" lets prepareForFileName find it, so nothing is asked
    // of the network.
    PathManage::getPathToSaveWithSaveData(amr_, "cached", "amr");
    player_->prepareForFileName("cached", "voice/cached.amr", true);
    // There is no "ready" event: a cached file starts at once, while a download reports ready
    // first.
    EXPECT_EQ(events_->events, std::vector<std::string>{"start"});
    EXPECT_TRUE(player_->ready());
    EXPECT_TRUE(player_->playing());
    EXPECT_EQ(AudioSession::sharedInstance().category(), AudioSession::kCategoryPlayback);

    playToTheEnd(0.5);
    EXPECT_EQ(events_->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(player_->player(), nullptr);
    EXPECT_EQ(service_.requests().size(), 0u);
    // What was "heard" is the decoded file, sample for sample.
    const std::string played = readFile(outputs_->lastOutputPath());
    const std::string decoded = *DecodeAMRToWAVE(amr_);
    const auto playedLayout = WavFile::parse(played);
    ASSERT_TRUE(playedLayout);
    // The decoded WAV's header ends after 48 bytes. Only the samples after it are compared with
    // the played file's data chunk.
    EXPECT_EQ(played.substr(playedLayout->dataOffset), decoded.substr(48));
}

TEST_F(RemoteAudioPlayerTest, AMessageNotCachedIsDownloadedWithCredentialsCachedThenPlayed)
{
    service_.setResponse("GET", "/files/voice/fresh.amr", StandInResponse::bytes(amr_, "audio/amr"));
    player_->prepareForFileName("fresh", "voice/fresh.amr", true);
    EXPECT_TRUE(player_->isDownloading());
    ASSERT_TRUE(waitFor("start"));
    EXPECT_EQ(events_->events, (std::vector<std::string>{"ready", "start"}));
    ASSERT_EQ(service_.requests("/files/voice/fresh.amr").size(), 1u);
    const RecordedRequest request = service_.requests("/files/voice/fresh.amr")[0];
    EXPECT_EQ(request.queryValue("u"), "alice");
    EXPECT_EQ(request.queryValue("k"), "k+y/=1") << "the key arrives intact";
    EXPECT_FALSE(events_->progress_.empty());
    // The last progress report is the whole file, 1.0.
    EXPECT_FLOAT_EQ(events_->progress_.back(), 1.0f);
    // The downloaded bytes are cached under the message name.
    EXPECT_EQ(readFile(PathManage::getPathByFileName("fresh", "amr")), amr_);

    playToTheEnd(0.5);
    events_->events.clear();
    // A second prepare for the same name plays from the cache: one start and no new request.
    player_->prepareForFileName("fresh", "voice/fresh.amr", true);
    EXPECT_EQ(events_->events, std::vector<std::string>{"start"}) << "now played from the cache";
    EXPECT_EQ(service_.requests("/files/voice/fresh.amr").size(), 1u);
}

TEST_F(RemoteAudioPlayerTest, DownloadAddressesCarryCredentialsOnlyOnTheFileRoot)
{
    const std::string root = service_.url("/files");
    const struct {
        const char* voiceUrl;
        std::string expected;
    } cases[] = {
        {"voice/a.amr", root + "/voice/a.amr?u=alice&k=k%2By%2F%3D1"},
        {"voice/a.amr?t=1", root + "/voice/a.amr?t=1&u=alice&k=k%2By%2F%3D1"},
        {"", root + "/?u=alice&k=k%2By%2F%3D1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player_->downloadUrlForVoiceURL(c.voiceUrl), c.expected) << c.voiceUrl;
    }
    const std::string onRoot = root + "/v/b.amr";
    // An absolute address already under the file root gets the same credentials.
    EXPECT_EQ(player_->downloadUrlForVoiceURL(onRoot), onRoot + "?u=alice&k=k%2By%2F%3D1");
    // Another host, a look-alike path prefix, a path that climbs out with "..", and the same host
    // and port over another scheme all pass through unchanged.
    for (const std::string& elsewhere :
         {std::string("http://other.test/files/v/b.amr"), service_.url("/filesmore/b.amr"),
          service_.url("/files/../secret/b.amr"), std::string("https://127.0.0.1:") +
                                                      std::to_string(service_.port()) + "/files/b.amr"}) {
        EXPECT_EQ(player_->downloadUrlForVoiceURL(elsewhere), elsewhere) << "no key for " << elsewhere;
    }
    // Addresses off the root still have their spaces escaped as %20.
    EXPECT_EQ(player_->downloadUrlForVoiceURL("http://other.test/a b.amr"), "http://other.test/a%20b.amr");
}

TEST_F(RemoteAudioPlayerTest, FailedDownloadsReportCodeZeroCacheNothingAndLogNoKey)
{
    basetest::LogCapture log;
    // Debug level, so the key check below also covers the most verbose lines.
    base::Logger::shared().setLevel(base::LogLevel::Debug);
    service_.setResponse("GET", "/files/voice/gone.amr", StandInResponse::json("{\"error\":\"gone\"}", 404));
    player_->prepareForFileName("gone", "voice/gone.amr", true);
    ASSERT_TRUE(waitFor("error 0"));
    // A failed HTTP status sends only the error with code 0, with no ready before it.
    EXPECT_EQ(events_->events, std::vector<std::string>{"error 0"});
    EXPECT_FALSE(PathManage::fileExistsAtPath(PathManage::getPathByFileName("gone", "amr")));

    events_->events.clear();
    // Port 1 on the local host refuses the connection, a transport failure and not an HTTP status,
    // and it must also report code 0.
    player_->prepareForFileName("nowhere", "http://127.0.0.1:1/voice/nowhere.amr", true);
    ASSERT_TRUE(waitFor("error 0"));
    EXPECT_FALSE(PathManage::fileExistsAtPath(PathManage::getPathByFileName("nowhere", "amr")));
    // Neither the raw key nor its encoded form may appear in any captured line.
    for (const auto& line : log.texts()) {
        EXPECT_EQ(line.find("k+y"), std::string::npos) << line;
        EXPECT_EQ(line.find("k%2By"), std::string::npos) << line;
    }
}

TEST_F(RemoteAudioPlayerTest, AWholeReplyThatIsNoVoiceFileIsNotCached)
{
    // The server answers 200 with a page instead of the file.
    service_.setResponse("GET", "/files/voice/page.amr",
                         StandInResponse::bytes("<html>sign in first</html>", "text/html"));
    player_->prepareForFileName("page", "voice/page.amr", true);
    ASSERT_TRUE(waitFor("error 1"));
    // Here ready comes before the error: the reply arrived whole, then failed as a voice file with
    // code 1.
    EXPECT_EQ(events_->events, (std::vector<std::string>{"ready", "error 1"}));
    EXPECT_FALSE(PathManage::fileExistsAtPath(PathManage::getPathByFileName("page", "amr")));
    // The next try asks the server again instead of playing the page.
    events_->events.clear();
    service_.setResponse("GET", "/files/voice/page.amr", StandInResponse::bytes(amr_, "audio/amr"));
    // Since nothing was cached, the second prepare asks the server again and caches the real file.
    player_->prepareForFileName("page", "voice/page.amr", true);
    ASSERT_TRUE(waitFor("start"));
    EXPECT_TRUE(PathManage::fileExistsAtPath(PathManage::getPathByFileName("page", "amr")));
}

TEST_F(RemoteAudioPlayerTest, AFileNameThatIsNoPlainNameIsPlayedButNeverCached)
{
    service_.setResponse("GET", "/files/voice/odd.amr", StandInResponse::bytes(amr_, "audio/amr"));
    // The parent of the cache directory is where "../odd" would land if the name were joined as a
    // path.
    const std::string outside = fs::path(PathManage::getCacheDirectory()).parent_path().string() + "/odd.amr";
    player_->prepareForFileName("../odd", "voice/odd.amr", true);
    ASSERT_TRUE(waitFor("start"));
    EXPECT_FALSE(fs::exists(outside));
    // The cache stays empty: the odd name plays from the download, but nothing is written for it.
    EXPECT_TRUE(fs::is_empty(PathManage::getCacheDirectory()));
}

TEST_F(RemoteAudioPlayerTest, BytesThatAreNotAmrReportCodeOne)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"html", "<html>error</html>"},
        {"the magic alone", "#!AMR\n"},
        {"a truncated first frame", amr_.substr(0, 20)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_->events.clear();
        const std::string path = home_.path() + "/bad.amr";
        inputtest::writeFile(path, c.bytes);
        player_->prepareForFilePath(path, true);
        EXPECT_EQ(events_->events, std::vector<std::string>{"error 1"});
        // After a failed prepare, play refuses.
        EXPECT_FALSE(player_->play());
    }
    events_->events.clear();
    // A file that does not exist reports the same code 1.
    player_->prepareForFilePath(home_.path() + "/missing.amr", true);
    EXPECT_EQ(events_->events, std::vector<std::string>{"error 1"});
}

TEST_F(RemoteAudioPlayerTest, PreparedWithoutPlayingItWaitsForPlayAndStopReleasesTheSound)
{
    EXPECT_FALSE(player_->play()) << "nothing prepared yet";
    const std::string path = PathManage::getPathToSaveWithSaveData(amr_, "later", "amr");
    // Passing false prepares without starting, so no event comes until play.
    player_->prepareForFilePath(path, false);
    EXPECT_TRUE(events_->events.empty());
    EXPECT_FALSE(player_->playing());
    EXPECT_TRUE(player_->play());
    clock_->advance(0.2);
    // currentTime follows the virtual clock and stops while paused.
    EXPECT_NEAR(player_->currentTime(), 0.2, 0.001);
    player_->pause();
    clock_->advance(1.0);
    EXPECT_NEAR(player_->currentTime(), 0.2, 0.001) << "paused";
    EXPECT_TRUE(player_->play());
    // stop releases the underlying player and resets the time to zero.
    player_->stop();
    EXPECT_EQ(player_->player(), nullptr);
    EXPECT_EQ(player_->currentTime(), 0);
    player_->stop();  // nothing plays: still fine
    inputtest::drainMain();
    // A stop by hand sends no finish, even after the main loop has run.
    EXPECT_TRUE(events_->events.empty());
}

TEST_F(RemoteAudioPlayerTest, TheProximitySensorChoosesEarpieceOrLoudspeaker)
{
    AudioSession& session = AudioSession::sharedInstance();
    const std::string path = PathManage::getPathToSaveWithSaveData(amr_, "near", "amr");
    player_->prepareForFilePath(path, true);
    ASSERT_TRUE(sensor_->isProximityMonitoringEnabled());
    // Near sets the play-and-record category, the earpiece; far sets playback, the loudspeaker.
    sensor_->reportState(true);
    EXPECT_EQ(session.category(), AudioSession::kCategoryPlayAndRecord);
    sensor_->reportState(false);
    EXPECT_EQ(session.category(), AudioSession::kCategoryPlayback);
    EXPECT_TRUE(sensor_->isProximityMonitoringEnabled()) << "still playing";
    sensor_->reportState(true);
    playToTheEnd(0.5);
    // When the sound ends while the sensor still reports near, the category stays as it is.
    // Monitoring stops once the sensor reports far.
    EXPECT_EQ(session.category(), AudioSession::kCategoryPlayAndRecord) << "the phone is still at the ear";
    sensor_->reportState(false);
    EXPECT_EQ(session.category(), AudioSession::kCategoryPlayback);
    EXPECT_FALSE(sensor_->isProximityMonitoringEnabled());
    // No observer is left on the proximity notification once monitoring ends.
    EXPECT_EQ(center_.observerCount(ProximitySensor::kProximityStateDidChange), 0u);

    // Without a sensor monitoring never starts.
    RemoteAudioPlayer::Platform platform{outputs_, std::make_shared<ProximitySensor>(false, &center_), session_,
                                         &center_};
    // A sensor made with false never gets an observer registered.
    RemoteAudioPlayer desk(platform);
    desk.prepareForFilePath(path, true);
    EXPECT_EQ(center_.observerCount(ProximitySensor::kProximityStateDidChange), 0u);
}

TEST_F(RemoteAudioPlayerTest, ASecondDownloadCancelsTheFirst)
{
    StandInResponse slow = StandInResponse::bytes(amr_, "audio/amr");
    slow.delay = 0.5;
    service_.setResponse("GET", "/files/voice/slow.amr", slow);
    service_.setResponse("GET", "/files/voice/quick.amr", StandInResponse::bytes(amr_, "audio/amr"));
    player_->prepareForFileName("slow", "voice/slow.amr", true);
    // Waits until the slow request reaches the service, so the second prepare cancels a download
    // still in flight.
    ASSERT_TRUE(service_.waitForRequests("/files/voice/slow.amr", 1));
    player_->prepareForFileName("quick", "voice/quick.amr", true);
    ASSERT_TRUE(waitFor("start"));
    // Keeps the loop running 0.8 s, past the slow reply's 0.5 s delay, so any late event from the
    // first download would show up.
    inputtest::runMainUntil([] { return false; }, 0.8);
    // Only the quick download's events arrive, and the slow file is never cached.
    EXPECT_EQ(events_->events, (std::vector<std::string>{"ready", "start"}));
    EXPECT_FALSE(PathManage::fileExistsAtPath(PathManage::getPathByFileName("slow", "amr")));
}

TEST(AudioDefaultsTest, WithoutASoundDeviceTheShippedRecordingPlaysOnlyWhereAsked)
{
    TempHome home;
    inputtest::drainMain();
    // Without a microphone there is no default source at all, and the shipped recording does not
    // take its place.
    if (!QtMicrophone::available()) {
        EXPECT_FALSE(MicrophoneSource::systemDefault()) << "no microphone, and no recording in its place";
    }
    if (!QtAudioOutputFactory::available()) {
        // No output at all unless a folder for the played files is asked for.
        ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(AudioOutputFactory::kFileSettingKey);
        EXPECT_FALSE(AudioOutputFactory::systemDefault()) << "nothing heard, and no file in its place";
        // A default-constructed player then has no output.
        EXPECT_FALSE(RemoteAudioPlayer().hasOutput());
        ZarvoUserCacheManager::shareInstance().setAppObject(home.path() + "/played", AudioOutputFactory::kFileSettingKey);
        // Setting the folder key turns the default into a file output.
        EXPECT_TRUE(std::dynamic_pointer_cast<FileAudioOutputFactory>(AudioOutputFactory::systemDefault()));
        ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(AudioOutputFactory::kFileSettingKey);
    }
    auto clock = std::make_shared<base::VirtualClock>();
    WavFileMicrophone microphone(MicrophoneSource::shippedRecordingPath(), clock);
    size_t heard = 0;
    ASSERT_TRUE(microphone.start([&](const int16_t*, size_t count) { heard += count; }));
    for (int i = 0; i < 250; ++i) clock->advance(0.02);  // five seconds: the 4 s file starts over
    // 40000 samples in five seconds is 8000 a second, so the 4-second file started over instead of
    // stopping.
    EXPECT_EQ(heard, 40000u);
    microphone.stop();
    // After stop, more clock time delivers no more samples.
    clock->advance(1);
    EXPECT_EQ(heard, 40000u);
}

}  // namespace
