/*
 * Captures the default input and hands the sink 8000 Hz mono 16-bit samples whatever the device
 * delivers. start asks for exactly that layout and falls back to the device's preferred format,
 * records the layout and the resampling step, and connects readyRead to consume. consume averages
 * each frame's channels into one value on a 16-bit scale and resamples by linear interpolation.
 * The fractional read position and the last mono value are carried across pieces, so consecutive
 * pieces join without a gap.
 */
#include "input/audio/QtMicrophone.h"

#include "base/Logger.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstring>

QtMicrophone::QtMicrophone() = default;

QtMicrophone::~QtMicrophone()
{
    stop();
}

bool QtMicrophone::available()
{
    return QCoreApplication::instance() && !QMediaDevices::audioInputs().isEmpty();
}

bool QtMicrophone::start(Sink sink)
{
    // Drops any previous source and sink first, so start may be called again while running.
    stop();
    if (!available()) {
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    QAudioFormat format;
    format.setSampleRate(8000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
    }
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.bytesPerSample() <= 0) {
        BLOG(Warn, "the microphone offers no usable format");
        return false;
    }
    channels_ = format.channelCount();
    bytesPerSample_ = format.bytesPerSample();
    sampleFormat_ = int(format.sampleFormat());
    // Device samples per output sample: a 48000 Hz device gives 6, an 8000 Hz one gives 1.
    step_ = double(format.sampleRate()) / 8000.0;
    position_ = 0;
    // A fresh start interpolates from 0 as the value before the first piece.
    previous_ = 0;
    sink_ = std::move(sink);
    source_ = std::make_unique<QAudioSource>(device, format);
    QIODevice* io = source_->start();
    if (!io) {
        BLOG(Warn, "the microphone did not start");
        source_.reset();
        sink_ = nullptr;
        return false;
    }
    // The source is the connection's context, so resetting source_ in stop ends the connection and
    // consume no longer runs.
    QObject::connect(io, &QIODevice::readyRead, source_.get(), [this, io] {
        const QByteArray data = io->readAll();
        consume(data.constData(), size_t(data.size()));
    });
    return true;
}

void QtMicrophone::stop()
{
    if (source_) {
        source_->stop();
        source_.reset();
    }
    sink_ = nullptr;
}

void QtMicrophone::consume(const char* data, size_t size)
{
    if (!sink_) return;
    const size_t frameBytes = size_t(channels_) * size_t(bytesPerSample_);
    const size_t frames = size / frameBytes;
    // A piece shorter than one frame yields nothing and leaves position_ and previous_ unchanged.
    if (frames == 0) return;
    // One mono value per device frame, scaled to 16 bits.
    auto mono = [&](size_t frame) {
        double sum = 0;
        for (int c = 0; c < channels_; ++c) {
            const char* p = data + frame * frameBytes + size_t(c) * size_t(bytesPerSample_);
            switch (QAudioFormat::SampleFormat(sampleFormat_)) {
            // Each format is scaled to the Int16 range: unsigned 8-bit is centred on 128 and
            // multiplied by 256, 32-bit is divided by 65536, float is multiplied by 32767; any
            // other format adds 0.
            case QAudioFormat::UInt8: sum += (double(uint8_t(*p)) - 128.0) * 256.0; break;
            case QAudioFormat::Int16: { int16_t v; std::memcpy(&v, p, 2); sum += v; break; }
            case QAudioFormat::Int32: { int32_t v; std::memcpy(&v, p, 4); sum += v / 65536.0; break; }
            case QAudioFormat::Float: { float v; std::memcpy(&v, p, 4); sum += v * 32767.0; break; }
            default: break;
            }
        }
        // The mean of the channels, so a stereo frame of 1000 and 3000 gives 2000.
        return sum / channels_;
    };
    // Linear interpolation between device samples; position_ counts from the
    // last sample of the previous piece (index -1 here).
    out_.clear();
    while (position_ < double(frames)) {
        // Worked example with step 6 and 160 frames: positions 0, 6, …, 156 read indices -1, 5, …,
        // 155, giving 27 samples; index -1 is previous_ itself. Since at stays below frames - 1, i
        // + 1 is always a valid frame.
        const double at = position_ - 1.0;
        const auto i = static_cast<long>(std::floor(at));
        const double frac = at - double(i);
        const double a = i < 0 ? previous_ : mono(size_t(i));
        const double b = mono(size_t(i + 1));
        const double v = a + (b - a) * frac;
        // Rounded and clamped so a value past the 16-bit range saturates instead of wrapping.
        out_.push_back(int16_t(std::clamp(std::lround(v), -32768L, 32767L)));
        position_ += step_;
    }
    // Rebases the position on the next piece: after the example above, 162 becomes 2, which reads
    // index 1 of that piece, 6 after index 155 of this one.
    position_ -= double(frames);
    // This piece's last mono value stands at index -1 for the next piece.
    previous_ = mono(frames - 1);
    if (!out_.empty()) sink_(out_.data(), out_.size());
}
