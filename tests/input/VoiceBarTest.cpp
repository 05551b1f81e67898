// Hold-to-talk on the real bar: the panel's states by release point, the
// too-short rule, the recording clock, the preview, and the recording going
// through the recorder, AMR and the IM manager's upload for real.
#include "BarTestFixture.h"

#include "base/VirtualClock.h"
#include "im/service/ImHttpApi.h"
#include "input/audio/AudioRecorder.h"
#include "input/audio/WavFileMicrophone.h"
#include "input/panels/IdleTimer.h"
#include "input/panels/VoiceChatView.h"
#include "input/voice/PathManage.h"
#include "input/voice/VoiceOperator.h"
#include "input/widgets/StateButton.h"
#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "service/StandInService.h"
#include "support/SpeechSamples.h"
#include "support/TestImManager.h"
#include "InputTestSupport.h"

#include <QLabel>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace inputtest;

namespace {

// Puts the real bar on screen with a voice operator that reads a WAV file as its microphone, and
// drives the hold-to-talk button with mouse events and the virtual clock.
class VoiceBarTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        const std::string wav = home_.path() + "/microphone.wav";
        // The microphone file is written once per test, and voiceBar uses it unless a test names
        // another file.
        writeFile(wav, speech::wavFile(speech::samples(20.0, 5)));
        microphonePath_ = wav;
    }
    void TearDown() override
    {
        // Clears the pointer to the bar so it does not outlive the base fixture's teardown.
        bar_ = nullptr;
        BarTest::TearDown();
    }

    IMTextBar* voiceBar(const std::string& microphone = {})
    {
        bar_ = makeBar();
        // The microphone and the operator share the fixture's clock, so each clock->advance both
        // feeds audio and fires the operator's timers.
        auto mic = std::make_shared<WavFileMicrophone>(microphone.empty() ? microphonePath_ : microphone, clock);
        bar_->setVoiceOperator(std::make_shared<VoiceOperator>(mic, clock));
        driver.tap(bar_->voiceButton());
        // Lets half a second pass after opening the voice panel, before any test presses its
        // button.
        qttest::ScreenDriver::advance(0.5);
        return bar_;
    }
    VoiceChatView* panel() const { return bar_->voiceChatView(); }
    StateButton* button() const { return panel()->voiceBtn(); }
    // Test positions are given in panel coordinates, but the mouse events go to the button, so
    // each point is mapped into the button's frame.
    QPoint inButton(const QPointF& panelPoint) const
    {
        return button()->mapFrom(panel(), panelPoint).toPoint();
    }

    void press() { QTest::mousePress(button(), Qt::LeftButton, {}, button()->rect().center()); }
    void hold(double seconds)
    {
        // Advances in 0.1 s steps: hold(2.3) makes 23 steps, and the 1e-9 margin keeps a running
        // sum that lands a hair under 2.3 from adding a 24th step.
        for (double t = 0; t < seconds - 1e-9; t += 0.1) clock->advance(0.1);
        qttest::ScreenDriver::settle();
    }
    void moveTo(const QPointF& panelPoint) { QTest::mouseMove(button(), inButton(panelPoint)); }
    void releaseAt(const QPointF& panelPoint)
    {
        QTest::mouseRelease(button(), Qt::LeftButton, {}, inButton(panelPoint));
        qttest::ScreenDriver::settle();
    }
    // Lets the conversion and the upload finish (they run off the main thread).
    bool waitFor(const std::function<bool()>& done)
    {
        // Polls for up to 1000 rounds of 5 ms plus a settle each, then reports the final state so
        // callers can assert on it.
        for (int i = 0; i < 1000 && !done(); ++i) {
            qttest::ScreenDriver::settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    bool hostHas(const std::string& prefix) const
    {
        // rfind(prefix, 0) == 0 is a starts-with test, so "sendVoiceUrl" matches "sendVoiceUrl 3
        // f/...".
        for (const auto& call : host_->calls)
            if (call.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::vector<std::string> voiceCalls() const
    {
        // sendTyping calls are left out, so the lists in the test cases name only the voice calls,
        // in order.
        std::vector<std::string> out;
        for (const auto& call : host_->calls)
            if (call != "sendTyping") out.push_back(call);
        return out;
    }

    std::string microphonePath_;
    IMTextBar* bar_ = nullptr;
};

// Where the finger lets go after holding, and what follows.
struct ReleaseCase {
    // Names the case in test output and as the instance's suffix.
    const char* name;
    double hold;
    // Away is below the circles; ListenCentre and DeleteCentre are the two circles' centres;
    // ListenEdge is just outside the grown listen circle.
    enum Where { Away, ListenCentre, ListenEdge, DeleteCentre } where;
    std::vector<std::string> expected;  // the host's calls, the URL left out
    // The value voiceBtnStatus() must have after the release.
    unsigned panelState;
};

// Lets gtest print a failing case by its name.
void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class VoiceReleaseTest : public VoiceBarTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(VoiceReleaseTest, TheReleasePointDecides)
{
    const ReleaseCase c = GetParam();
    voiceBar();
    const double W = panel()->width();
    // The Away point: halfway across and 200 points down, below both circles.
    QPointF at(W / 2, 200);
    if (c.where == ReleaseCase::ListenCentre) at = QPointF(50, 50);
    if (c.where == ReleaseCase::ListenEdge) {
        // The circle grows as the finger nears it: its edge lies where the
        // distance equals half the grown width, (R - d) / R * 30 + 50.
        const QPointF centre = toolkit::frame(button()).center();
        // reach is the button centre's distance from the listen centre (50, 50), minus 53.
        const double reach = std::hypot(centre.x() - 50, centre.y() - 50) - 53;
        // Solving d = ((R - d) / R * 30 + 50) / 2 gives d = 80 / (2 + 30 / R); with reach 100, d ≈
        // 34.8, so the finger lets go at (50, 85), just past the edge because of the ceil.
        at = QPointF(50, 50 + std::ceil(80 / (2 + 30 / reach)));
    }
    // The delete circle mirrors the listen circle on the right, 50 points in from each edge.
    if (c.where == ReleaseCase::DeleteCentre) at = QPointF(W - 50, 50);
    press();
    // While the button is held, the listen circle shows and the idle timer is off; both must be
    // undone by the release.
    EXPECT_TRUE(panel()->auditionBtn()->isVisible());
    EXPECT_TRUE(IdleTimer::disabled());
    hold(c.hold);
    moveTo(at);
    releaseAt(at);
    EXPECT_FALSE(IdleTimer::disabled());
    EXPECT_FALSE(panel()->auditionBtn()->isVisible());
    EXPECT_EQ(panel()->voiceBtnStatus(), c.panelState);
    // Only cases that expect a sendVoiceUrl call wait for the upload, which runs off the main
    // thread; the others settle once.
    const bool sends = std::find_if(c.expected.begin(), c.expected.end(), [](const std::string& s) {
                           return s.rfind("sendVoiceUrl", 0) == 0;
                       }) != c.expected.end();
    if (sends) ASSERT_TRUE(waitFor([&] { return hostHas("sendVoiceUrl"); }));
    else qttest::ScreenDriver::settle();
    std::vector<std::string> calls = voiceCalls();
    for (auto& call : calls)
        if (call.rfind("sendVoiceUrl", 0) == 0) call = call.substr(0, call.find(' ', 13));
    EXPECT_EQ(calls, c.expected);
}

// The two digits after voiceRecordWillFinished differ by outcome: 10 when the recording is sent or
// kept, 01 on the delete circle and 00 when the hold is too short.
INSTANTIATE_TEST_SUITE_P(
    Releases, VoiceReleaseTest,
    ::testing::Values(
        ReleaseCase{"AwayFromTheCirclesSends", 2.3, ReleaseCase::Away,
                    {"beginDoVoiceRecord", "voiceRecordWillFinished 10", "sendVoiceUrl 3"}, VoiceChatView::kIdle},
        ReleaseCase{"AtTheListenCirclesEdgeSendsToo", 2.3, ReleaseCase::ListenEdge,
                    {"beginDoVoiceRecord", "voiceRecordWillFinished 10", "sendVoiceUrl 3"}, VoiceChatView::kIdle},
        ReleaseCase{"OnTheListenCircleKeepsForPreview", 2.3, ReleaseCase::ListenCentre,
                    {"beginDoVoiceRecord", "voiceRecordWillFinished 10"}, VoiceChatView::kPreviewStopped},
        ReleaseCase{"OnTheDeleteCircleDiscards", 3.0, ReleaseCase::DeleteCentre,
                    {"beginDoVoiceRecord", "voiceRecordWillFinished 01"}, VoiceChatView::kIdle},
        ReleaseCase{"TooShortIsNotCancelledByTheUser", 0.5, ReleaseCase::Away,
                    {"beginDoVoiceRecord", "voiceRecordWillFinished 00"}, VoiceChatView::kIdle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceBarTest, TheRecordingGoesThroughAmrAndTheUploadToTheHost)
{
    voiceBar();
    press();
    hold(2.3);
    releaseAt(QPointF(panel()->width() / 2, 200));
    ASSERT_TRUE(waitFor([&] { return hostHas("sendVoiceUrl"); }));
    EXPECT_EQ(host_->voiceData.substr(0, 6), "#!AMR\n");
    // 2.3 s of sound at 20 ms per 32-byte frame, give or take the last tick.
    EXPECT_NEAR(double(host_->voiceData.size() - 6) / 32, 2.3 / 0.02, 6);
    EXPECT_EQ(host_->voiceFileName.size(), 32u);
    EXPECT_EQ(host_->voicePath, PathManage::getPathByFileName(host_->voiceFileName, "amr"));
    EXPECT_EQ(readFile(host_->voicePath), host_->voiceData);
    // Only the AMR file is left once the conversion is done; the WAV with the same name is gone.
    EXPECT_FALSE(std::filesystem::exists(PathManage::getPathByFileName(host_->voiceFileName, "wav")));
    EXPECT_EQ(service_.requestCount(ServicePaths::kFileUploadFile), 1u);
    const std::string& call = host_->calls.back();
    // The last host call must carry an uploaded address containing " f/", not the "none" of a
    // failed upload.
    EXPECT_NE(call.find(" f/"), std::string::npos) << call;
}

TEST_F(VoiceBarTest, ThePreviewPlaysAndSendsTheKeptRecording)
{
    voiceBar();
    press();
    hold(2.3);
    moveTo(QPointF(50, 50));
    // Over the listen circle, the clock label changes to the release-to-listen prompt.
    EXPECT_EQ(panel()->timeLabel()->text(), QString::fromUtf8(VoiceChatView::kReleaseToListen));
    releaseAt(QPointF(50, 50));
    // Waits for the kept recording's info to arrive as an object, since the conversion runs off
    // the main thread.
    ASSERT_TRUE(waitFor([&] { return bar_->currentVoiceInfo().is_object(); }));
    EXPECT_NEAR(bar_->currentVoiceInfo().value("timeCount", 0.0), 3.3, 0.01);
    EXPECT_TRUE(panel()->sendBtn()->isVisible());
    EXPECT_TRUE(panel()->cancelBtn()->isVisible());
    // Play, then stop: the label shows the length.
    driver.tap(button());
    EXPECT_EQ(panel()->voiceBtnStatus(), VoiceChatView::kPreviewPlaying);
    qttest::ScreenDriver::advance(1.0);
    driver.tap(button());
    EXPECT_EQ(panel()->voiceBtnStatus(), VoiceChatView::kPreviewStopped);
    EXPECT_EQ(panel()->timeLabel()->text(), QStringLiteral("0:03"));
    // Sending from preview calls the host at once and returns the panel to idle.
    driver.tap(panel()->sendBtn());
    EXPECT_TRUE(hostHas("sendVoiceUrl 3 f/"));
    EXPECT_EQ(panel()->voiceBtnStatus(), VoiceChatView::kIdle);
    EXPECT_FALSE(panel()->sendBtn()->isVisible());
}

TEST_F(VoiceBarTest, TheClockShowsMinutesAndSecondsAndTheCirclesGrowUnderTheFinger)
{
    voiceBar();
    press();
    // hold rounds 9.05 up to 91 steps, i.e. 9.1 s on the clock; one more second makes 10.1 s
    // ("0:10"), and 55 more make 65.1 s, shown as "1:05".
    hold(9.05);
    EXPECT_EQ(panel()->timeLabel()->text(), QStringLiteral("0:09"));
    hold(1.0);
    EXPECT_EQ(panel()->timeLabel()->text(), QStringLiteral("0:10"));
    hold(55.0);
    EXPECT_EQ(panel()->timeLabel()->text(), QStringLiteral("1:05"));
    // Half way along the listen circle's reach it is 65 points wide.
    const QPointF listen(50, 50);
    const QPointF centre = toolkit::frame(button()).center();
    const double reach = std::hypot(centre.x() - 50, centre.y() - 50) - 53;
    // Moves from the listen centre toward the button centre by half the reach; by the width rule
    // (R - d) / R * 30 + 50, d = R / 2 gives 15 + 50 = 65.
    const QPointF half = listen + (centre - listen) * (reach / 2 / std::hypot(centre.x() - 50, centre.y() - 50));
    moveTo(half);
    EXPECT_NEAR(toolkit::frame(panel()->auditionBtn()).width(), 65, 1);
    // Lets go on the delete circle, so the test ends without an upload in flight.
    releaseAt(QPointF(panel()->width() - 50, 50));
}

TEST_F(VoiceBarTest, APressTheSystemCancelsEndsInAUsablePanel)
{
    voiceBar();
    press();
    hold(2.0);
    // The window loses activation mid-press.
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sends the window deactivation straight to the button while it is still held, without any
    // mouse release.
    QCoreApplication::sendEvent(button(), &deactivate);
    qttest::ScreenDriver::settle();
    EXPECT_EQ(panel()->voiceBtnStatus(), VoiceChatView::kIdle);
    EXPECT_FALSE(panel()->canRecording());
    EXPECT_FALSE(IdleTimer::disabled());
    EXPECT_EQ(panel()->timeLabel()->text(), QString::fromUtf8(VoiceChatView::kHoldToTalk));
    // The recorder has stopped, and the host was told the recording finished with 01, the same as
    // a discard.
    EXPECT_FALSE(bar_->voiceOperator()->recoder()->isRecording());
    EXPECT_EQ(voiceCalls(), (std::vector<std::string>{"beginDoVoiceRecord", "voiceRecordWillFinished 01"}));
    // The next press records again.
    press();
    hold(1.5);
    releaseAt(QPointF(panel()->width() / 2, 200));
    // A fresh 1.5 s hold after the cancel must record and send again, reported with length 2.
    EXPECT_TRUE(waitFor([&] { return hostHas("sendVoiceUrl 2"); }));
}

TEST_F(VoiceBarTest, WithoutAMicrophoneItSaysSoAndSendsNothing)
{
    // The named file does not exist, so the microphone cannot start.
    voiceBar(home_.path() + "/no-such-microphone.wav");
    press();
    hold(2.0);
    releaseAt(QPointF(panel()->width() / 2, 200));
    qttest::ScreenDriver::settle();
    // One alert, in the recorder's own words.
    const auto alerts = driver.openAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message, QString::fromUtf8(VoiceOperator::kNoMicrophoneMessage));
    // The alert has a single button, with this exact label.
    EXPECT_EQ(alerts[0]->buttons, QStringList{QStringLiteral("确定")});
    EXPECT_FALSE(hostHas("sendVoiceUrl"));
    // The host is still told the recording finished, with 01, though nothing is sent.
    EXPECT_TRUE(hostHas("voiceRecordWillFinished 01"));
    EXPECT_EQ(panel()->voiceBtnStatus(), VoiceChatView::kIdle);
}

// The file server cannot be reached: the host gets the recording without an
// address, with its local file for a resend.
class VoiceUploadFailsTest : public VoiceBarTest {
protected:
    // Points uploads at this address on the local machine, where the test expects the upload to
    // fail.
    std::string fileRoot() override { return "http://127.0.0.1:9/files"; }
};

TEST_F(VoiceUploadFailsTest, TheHostGetsNoAddressAndTheLocalFile)
{
    voiceBar();
    press();
    hold(2.3);
    releaseAt(QPointF(panel()->width() / 2, 200));
    ASSERT_TRUE(waitFor([&] { return hostHas("sendVoiceUrl"); }));
    // A failed upload still calls the host, with "none" in place of the address, and the local AMR
    // file stays for a resend.
    EXPECT_EQ(host_->calls.back(), "sendVoiceUrl 3 none");
    EXPECT_TRUE(std::filesystem::exists(host_->voicePath));
}

}  // namespace
