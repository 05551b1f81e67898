// The Qt Multimedia microphone and voice player on a real sound server: a
// private PulseAudio with a null sink, whose monitor is the default input.
// (Qt lists no monitor source, so a remapped one stands for the input.)
// A tone made into a voice message (AMR) and played through the voice player
// is recorded back through the microphone at the same pitch. Skipped where
// PulseAudio is not installed.
#include "input/audio/QtAudioOutput.h"
#include "input/audio/QtMicrophone.h"
#include "input/audio/WavFile.h"
#include "input/voice/AmrCodec.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTone = 620;  // Hz
constexpr int kRate = 8000;

// The voice player's delegate: only whether it started and ended.
struct PlayerEvents : RemoteAudioPlayerDelegate {
    bool started = false, finished = false, failed = false;
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override { started = true; }
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override { finished = true; }
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int) override { failed = true; }
};

// The strongest frequency of the samples between 200 and 1500 Hz, in 2-Hz
// steps (the Goertzel power of each).
double strongestFrequency(const std::vector<int16_t>& samples) {
    double best = 0, bestPower = -1;
    for (double f = 200; f <= 1500; f += 2) {
        const double coefficient = 2 * std::cos(2 * M_PI * f / kRate);
        double s1 = 0, s2 = 0;
        for (int16_t x : samples) {
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

class AudioLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
        if (pulseaudio.isEmpty()) GTEST_SKIP() << "PulseAudio is not installed";
        const QString dir = QString::fromStdString(home_.path());
        socket_ = dir + "/pulse/native";
        QDir().mkpath(dir + "/pulse");
        QDir().mkpath(dir + "/runtime");
        QFile script(dir + "/pulse/loopback.pa");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                                    "load-module module-null-sink sink_name=zarvo_null rate=%2 channels=1\n"
                                    "set-default-sink zarvo_null\n"
                                    // Qt lists no monitor among the inputs: a source of
                                    // its own over the null sink's monitor.
                                    "load-module module-remap-source master=zarvo_null.monitor "
                                    "source_name=zarvo_microphone channels=1\n"
                                    "set-default-source zarvo_microphone\n")
                         .arg(socket_)
                         .arg(kRate)
                         .toUtf8());
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir);
        env.insert("XDG_RUNTIME_DIR", dir + "/runtime");
        env.insert("XDG_CONFIG_HOME", dir + "/config");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(pulseaudio, {"-n", "-F", script.fileName(), "--daemonize=no", "--exit-idle-time=-1",
                                   "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"});
        ASSERT_TRUE(server_.waitForStarted(5000));
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(socket_) && waited.elapsed() < 10000) QTest::qWait(50);
        ASSERT_TRUE(QFileInfo::exists(socket_)) << server_.readAll().toStdString();
        // Qt Multimedia meets the sound server when it is first used: this
        // test's process uses no other.
        qputenv("PULSE_SERVER", ("unix:" + socket_).toUtf8());
    }
    void TearDown() override {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) server_.kill();
        }
        qunsetenv("PULSE_SERVER");
    }

    TempHome home_;
    QString socket_;
    QProcess server_;
};

TEST_F(AudioLoopbackTest, AToneThroughTheVoicePlayerIsRecordedBackAtItsPitch) {
    ASSERT_TRUE(QtMicrophone::available());
    ASSERT_TRUE(QtAudioOutputFactory::available());

    // A voice message of 1.5 s of the tone.
    std::string pcm;
    for (int i = 0; i < kRate * 3 / 2; ++i) {
        const auto sample = static_cast<int16_t>(12000 * std::sin(2 * M_PI * kTone * i / kRate));
        pcm.push_back(static_cast<char>(sample & 0xff));
        pcm.push_back(static_cast<char>((sample >> 8) & 0xff));
    }
    const auto amr = EncodeWAVEToAMR(WavFile::header(kRate, 1, 16, static_cast<uint32_t>(pcm.size())) + pcm, 1, 16);
    ASSERT_TRUE(amr);
    const std::string path = home_.path() + "/tone.amr";
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(amr->data(), static_cast<qint64>(amr->size()));
    }

    std::vector<int16_t> heard;
    QtMicrophone microphone;
    ASSERT_TRUE(microphone.start([&](const int16_t* samples, size_t count) { heard.insert(heard.end(), samples, samples + count); }));
    RemoteAudioPlayer::Platform platform;
    platform.outputs = std::make_shared<QtAudioOutputFactory>();
    RemoteAudioPlayer player(platform);
    auto events = std::make_shared<PlayerEvents>();
    player.setDelegate(events);
    player.prepareForFilePath(path, true);
    QElapsedTimer waited;
    waited.start();
    while (!events->finished && !events->failed && waited.elapsed() < 10000) QTest::qWait(20);
    QTest::qWait(300);
    microphone.stop();
    EXPECT_TRUE(events->started);
    EXPECT_TRUE(events->finished);
    EXPECT_FALSE(events->failed);

    // The loudest half second of what the microphone heard.
    ASSERT_GE(heard.size(), static_cast<size_t>(kRate));
    const size_t window = kRate / 2;
    size_t loudestAt = 0;
    double loudest = -1;
    for (size_t at = 0; at + window <= heard.size(); at += kRate / 10) {
        double energy = 0;
        for (size_t i = at; i < at + window; ++i) energy += double(heard[i]) * heard[i];
        if (energy > loudest) {
            loudest = energy;
            loudestAt = at;
        }
    }
    const std::vector<int16_t> part(heard.begin() + static_cast<long>(loudestAt), heard.begin() + static_cast<long>(loudestAt + window));
    const double rms = std::sqrt(loudest / window);
    EXPECT_GT(rms, 500) << "the microphone heard (almost) nothing";
    EXPECT_NEAR(strongestFrequency(part), kTone, kTone * 0.02);
}

}  // namespace
