// The movie and audio player views on real files through Qt Multimedia:
// their time texts, seeking, the end of play; and the video message player
// with its download cache against the stand-in service.
#include "MediaSamples.h"
#include "PhotoLibraryFixture.h"

#include "media/controls/MediaButton.h"
#include "media/platform/MediaSession.h"
#include "media/players/MediaPlayer.h"
#include "media/players/PlayerTimeText.h"
#include "media/players/ProgressSlider.h"
#include "media/players/VideoView.h"
#include "media/players/ZarvoAudioPlayer.h"
#include "media/players/ZarvoMoviePlayer.h"
#include "media/players/ZarvoVideoPlayerVC.h"

#include "service/StandInService.h"

#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QFile>

#include <filesystem>

namespace players_test {

struct TimeCase {
    double seconds;
    const char* text;
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.seconds; }
class PlayerTimes : public ::testing::TestWithParam<TimeCase> {};
// Each case pairs a time in seconds with the label text; the cases show that fractions are dropped
// (1.9 reads 00:01) and minutes never roll into hours (4500 s reads 75:00, 6000 s reads 100:00).
TEST_P(PlayerTimes, ReadWholeMinutesAndSeconds) { EXPECT_EQ(PlayerTimeText::text(GetParam().seconds), GetParam().text); }
// Test names use tenths of a second, so 1.9 becomes At19 and 92 becomes At920; tenths keep a
// fractional case apart from the whole-second ones.
INSTANTIATE_TEST_SUITE_P(Texts, PlayerTimes,
                         ::testing::Values(TimeCase{0, "00:00"}, TimeCase{1.9, "00:01"}, TimeCase{92, "01:32"},
                                           TimeCase{4500, "75:00"}, TimeCase{6000, "100:00"}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.seconds * 10)); });

class Players : public PhotoLibraryFixture {
protected:
    // Both a ReadyToPlay status and a positive duration are required, because the label checks
    // that follow compare the total time text.
    bool ready(MediaPlayer* player) {
        return waitUntil([&] { return player->status() == MediaPlayer::Status::ReadyToPlay && player->duration() > 0; });
    }
    bool settledAt(MediaPlayer* player, double seconds) {
        // A seek lands near the requested time rather than on it, so 0.3 s either side is
        // accepted: after seekToTime(1), any current time from 0.7 to 1.3 passes.
        return waitUntil([&] { return std::abs(player->currentTime() - seconds) < 0.3; });
    }
    // A movie player in a window, given a clip of that many seconds.
    ZarvoMoviePlayer* showMovie(int seconds) {
        // 64x48 keeps the generated clip small. An empty path fails the expectation, but the view
        // is still built so that the caller's own checks report what went wrong.
        const std::string clip = media_samples::clip(seconds, 64, 48);
        EXPECT_FALSE(clip.empty());
        // The view belongs to a window from the fixture, so the test never deletes it.
        auto* view = new ZarvoMoviePlayer(makeWindow());
        view->setGeometry(0, 100, 375, 300);
        view->show();
        view->setVideoPath(QString::fromStdString(clip));
        return view;
    }
};

TEST_F(Players, TheMoviePlayerShowsTheTotalThenTheProgressOncePerSecond) {
    ZarvoMoviePlayer* view = showMovie(92);
    ASSERT_TRUE(ready(view->player()));
    // Before any progress update, the label holds only the total: 92 s reads 01:32.
    EXPECT_EQ(view->progressLabel()->text(), "01:32");
    EXPECT_FALSE(view->showsPauseImages());

    view->player()->seekToTime(1);
    ASSERT_TRUE(settledAt(view->player(), 1));
    // The test calls updateProgress itself instead of waiting for a tick, after which the label
    // reads current/total, 00:01/01:32.
    view->updateProgress(view->player()->currentTime());
    EXPECT_EQ(view->progressLabel()->text(), "00:01/01:32");
    // The slider holds a fraction of the duration: 1 s of 92 is about 0.0109, which is within
    // 0.004 of the expected value.
    EXPECT_NEAR(view->progressSlider()->value(), 1.0 / 92, 0.004);
    EXPECT_TRUE(view->progressSlider()->lastChangeAnimated()) << "moving forward";

    // Dragging while paused seeks to the whole second and starts playing.
    view->progressSlider()->slideTo(0.5);
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() == 1; }));
    EXPECT_TRUE(view->showsPauseImages());
    // Half the slider on a 92 s clip is 46 s; 45.9 leaves room for the seek landing just short of
    // that.
    EXPECT_GE(view->player()->currentTime(), 45.9);
    // stop pauses: the rate drops to 0 and the play images return. A second stop on a paused
    // player must leave it that way.
    view->stop();
    EXPECT_EQ(view->player()->rate(), 0);
    EXPECT_FALSE(view->showsPauseImages());
    view->stop();
    EXPECT_FALSE(view->showsPauseImages()) << "stop while paused stays paused";
}

TEST_F(Players, AtTheEndThePlayerStandsAtTheStartWithThePlayImages) {
    const std::string clip = media_samples::clip(1, 64, 48);
    // This view has no window; a one-second clip is played to its end to see the player stop and
    // rewind by itself.
    ZarvoMoviePlayer view;
    view.resize(320, 240);
    view.setVideoPath(QString::fromStdString(clip));
    ASSERT_TRUE(ready(view.player()));
    view.play();
    EXPECT_TRUE(view.showsPauseImages());
    ASSERT_TRUE(waitUntil([&] { return !view.showsPauseImages(); })) << "the end shows play again";
    // Rewound means within 0.3 s of the start, with the rate back at 0.
    EXPECT_LT(view.player()->currentTime(), 0.3);
    EXPECT_EQ(view.player()->rate(), 0);
    view.updateProgress(0);  // ticks at time 0 change nothing
}

TEST_F(Players, APausedVideoShowsItsFirstFrameAndTheTimeLabelFollowsTheSlider) {
    ZarvoMoviePlayer* view = showMovie(3);
    ASSERT_TRUE(ready(view->player()));
    // A ready player does not by itself put a frame in the content view, so the test waits until
    // one is drawn.
    ASSERT_TRUE(waitUntil([&] { return !view->contentView()->currentFrame().isNull(); })) << "not a black surface";
    EXPECT_EQ(view->player()->rate(), 0) << "nothing plays before the tap";

    // Each time the label changes while the clip plays, the slider stands
    // at the second the label reads.
    view->play();
    QStringList seen;
    // While it polls, the predicate records each new label text and checks the slider at that
    // moment; polling ends when the play images return at the clip's end.
    ASSERT_TRUE(waitUntil([&] {
        const QString text = view->progressLabel()->text();
        if (text.contains('/') && (seen.isEmpty() || seen.back() != text)) {
            seen << text;
            const double at = view->progressSlider()->value() * view->player()->duration();
            // For "00:01/00:03", the part before '/' is "00:01" and the part after ':' is "01",
            // giving 1. The slider's time must then lie in [0.99, 1.5).
            const int shown = text.section('/', 0, 0).section(':', 1, 1).toInt();
            EXPECT_GE(at, shown - 0.01) << text.toStdString();
            EXPECT_LT(at, shown + 0.5) << text.toStdString();
        }
        return !view->showsPauseImages();
    }));
    EXPECT_TRUE(seen.contains("00:01/00:03")) << seen.join(' ').toStdString();
    EXPECT_FALSE(seen.contains("00:00/00:03")) << "the first second is not shown before it has played";
}

TEST_F(Players, NoPathOrABrokenFileLeavesTheLabelEmpty) {
    ZarvoMoviePlayer none;
    // Without a path there is no item, so play leaves the rate at 0.
    EXPECT_FALSE(none.player()->hasItem());
    none.play();
    EXPECT_EQ(none.player()->rate(), 0);
    // Plain text written under an .mp4 name, which the player has to reject as a movie.
    const std::string broken = media_samples::folder() + "/broken.mp4";
    QFile file(QString::fromStdString(broken));
    file.open(QIODevice::WriteOnly);
    file.write("not a movie");
    file.close();
    ZarvoMoviePlayer bad;
    bad.setVideoPath(QString::fromStdString(broken));
    waitUntil([&] { return bad.player()->status() == MediaPlayer::Status::Failed; });
    // A failed item never yields a total, so the label stays empty.
    EXPECT_EQ(bad.progressLabel()->text(), QString());
}

TEST_F(Players, TheAudioPlayerPlaysAtOnceAndSeeksFromTheSlider) {
    // A 60-second tone gives a total of 01:00 and a mid-point of 30 s for the slider.
    const std::string tone = media_samples::tone(60);
    toolkit::Window* window = makeWindow();
    auto* view = new ZarvoAudioPlayer(window);
    view->setGeometry(0, 64, 375, 563);
    view->show();
    view->setAudioPath(QString::fromStdString(tone));
    view->setAudioName("tone.m4a");
    ASSERT_TRUE(ready(view->player()));
    EXPECT_EQ(view->totalTimeLabel()->text(), "01:00");
    // Half the slider is 30 s. The audio player starts at once, shows the stop images, and lands
    // at or just before 30 s.
    view->progressSlider()->slideTo(0.5);
    ASSERT_TRUE(waitUntil([&] { return view->player()->rate() == 1; }));
    EXPECT_TRUE(view->showsStopImages());
    EXPECT_GE(view->player()->currentTime(), 29.9);
    // updateProgress is called directly, so the current-time label reads 00:30 without waiting for
    // a tick.
    view->updateProgress(30);
    EXPECT_EQ(view->currentTimeLabel()->text(), "00:30");
    qttest::ScreenDriver::savePng(window, "media-audio-player");
    // playClick while playing turns the stop images off.
    view->playClick();
    EXPECT_FALSE(view->showsStopImages());
}

class VideoMessagePlayer : public Players {
protected:
    void SetUp() override {
        Players::SetUp();
        ASSERT_TRUE(service.start());
        folder = dir.path().toStdString() + "/imageCache";
        MediaSession::setDownloadFolder(folder);
        MediaSession::setFileHost(service.url("/file"));
        clip = media_samples::clip(2, 320, 240);
        service.setResponse("GET", "/file/v/clip.mp4", StandInResponse::file(clip, "video/mp4"));
    }
    // The session's folder and host are process-wide settings, so they are cleared before the base
    // teardown to keep later tests from downloading here.
    void TearDown() override {
        MediaSession::setDownloadFolder("");
        MediaSession::setFileHost("");
        Players::TearDown();
    }
    // open keeps one window across calls and replaces its root with a new navigation stack each
    // time, so a second call stands in for opening the message again.
    ZarvoVideoPlayerVC* open(const std::string& body) {
        window = window ? window : makeWindow();
        auto* screen = new ZarvoVideoPlayerVC;
        screen->setMessageBody(body);
        auto* nav = new toolkit::NavigationController(screen);
        window->setRootViewController(nav);
        driver.settle();
        return screen;
    }

    StandInService service;
    std::string folder, clip;
    toolkit::Window* window = nullptr;
};

TEST_F(VideoMessagePlayer, TheFirstOpeningDownloadsAndTheSecondPlaysTheCache) {
    // The clip waits on the service until the screen was seen downloading:
    // from loopback it can otherwise arrive before the first look.
    service.hold("/file/v/clip.mp4");
    // FileName gives the cache file inside the download folder; FileUrl is the path under the file
    // host.
    ZarvoVideoPlayerVC* first = open(R"({"FileName":"clip.mp4","FileUrl":"v/clip.mp4"})");
    EXPECT_EQ(first->title(), QString::fromUtf8("小视频"));
    // videoPath already names the cache file before any bytes have arrived.
    EXPECT_EQ(first->videoPath().toStdString(), folder + "/clip.mp4");
    EXPECT_TRUE(first->isDownloading());
    service.release("/file/v/clip.mp4");
    ASSERT_TRUE(waitUntil([&] { return !first->isDownloading(); }));
    EXPECT_TRUE(std::filesystem::exists(folder + "/clip.mp4"));
    ASSERT_TRUE(ready(first->player()->player()));
    // Exactly one request reached the service for the first opening.
    EXPECT_EQ(service.requestCount("/file/v/clip.mp4"), 1u);
    ASSERT_TRUE(waitUntil([&] { return !first->player()->contentView()->currentFrame().isNull(); }));
    driver.advance(1.0);
    qttest::ScreenDriver::savePng(window, "media-video-player");

    // The file now exists in the folder, so the second screen plays it without downloading and the
    // request count stays at 1.
    ZarvoVideoPlayerVC* second = open(R"({"FileName":"clip.mp4","FileUrl":"v/clip.mp4"})");
    EXPECT_FALSE(second->isDownloading());
    ASSERT_TRUE(ready(second->player()->player()));
    EXPECT_EQ(service.requestCount("/file/v/clip.mp4"), 1u) << "no request the second time";

    // The save button is looked up by its object name first, then by its title.
    ASSERT_TRUE(driver.tap("saveItem") || driver.tap(QString::fromUtf8("保存")));
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("保存成功！"));
}

TEST_F(VideoMessagePlayer, ANameThatIsNotOnePlainFileNameDownloadsNothing) {
    // The cases are a parent step, a sub-folder, the parent name alone and no name at all. None of
    // them is one plain file name in the folder, so none gets a path or a download.
    for (const char* body : {R"({"FileName":"../escape.mp4","FileUrl":"v/clip.mp4"})",
                             R"({"FileName":"a/b.mp4","FileUrl":"v/clip.mp4"})",
                             R"({"FileName":"..","FileUrl":"v/clip.mp4"})",
                             R"({"FileUrl":"v/clip.mp4"})"}) {
        ZarvoVideoPlayerVC* screen = open(body);
        EXPECT_TRUE(screen->videoPath().isEmpty()) << body;
        EXPECT_FALSE(screen->isDownloading());
    }
    // As a cell hands it over: the download folder itself for a message without a name.
    auto* direct = new ZarvoVideoPlayerVC;
    // A path that is the download folder itself is refused, which leaves videoPath empty.
    direct->setVideoPath(QString::fromStdString(folder));
    direct->setVideoUrl(QString::fromStdString(service.url("/file/v/clip.mp4")));
    EXPECT_TRUE(direct->videoPath().isEmpty());
    // window is set by the open calls in the loop above, so it is never null here.
    window->setRootViewController(new toolkit::NavigationController(direct));
    driver.advance(0.5);
    EXPECT_FALSE(direct->isDownloading());
    EXPECT_EQ(service.requestCount("/file/v/clip.mp4"), 0u);
    // The refused path must not lead to the folder being removed.
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the folder itself stays";
}

TEST_F(VideoMessagePlayer, AFailedReplyLeavesNoCacheBehind) {
    // A 404 with a JSON body stands in for a file the host no longer has.
    service.setResponse("GET", "/file/v/gone.mp4", StandInResponse::json(R"({"error":"gone"})", 404));
    ZarvoVideoPlayerVC* screen = open(R"({"FileName":"gone.mp4","FileUrl":"v/gone.mp4"})");
    ASSERT_TRUE(waitUntil([&] { return !screen->isDownloading(); }));
    EXPECT_FALSE(std::filesystem::exists(folder + "/gone.mp4"));
    // Neither the finished name nor the .part name may remain after the failed reply.
    EXPECT_FALSE(std::filesystem::exists(folder + "/gone.mp4.part"));
    // Saving when nothing was downloaded shows the failure alert.
    screen->saveBtnHandle();
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("保存失败！"));
}

}  // namespace players_test
