/*
 * Plays the PCM body of a parsed WAV held in memory on the default output device. prepareToPlay
 * builds a read-only QBuffer over the sample bytes and a QAudioSink in the file's format, once;
 * play then starts, resumes or leaves that sink running. The sink's stateChanged handler turns the
 * Idle state into either the finish or the error callback. stopping_ is raised around deliberate
 * stops so that the state change they cause is not reported as an end.
 */
#include "input/audio/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>

QtAudioOutput::QtAudioOutput(std::string bytes, WavFile wav) : bytes_(std::move(bytes)), wav_(wav) {}

QtAudioOutput::~QtAudioOutput()
{
    stopping_ = true;
    if (sink_) sink_->stop();
}

bool QtAudioOutput::prepareToPlay()
{
    // Already prepared: the same sink and buffer serve every later play, pause and stop.
    if (sink_) return true;
    QAudioFormat format;
    format.setSampleRate(int(wav_.sampleRate));
    format.setChannelCount(wav_.channels);
    // Any width but 8 bits is taken as signed 16-bit; WavFile::parse admits only these two widths.
    format.setSampleFormat(wav_.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Nothing is built on failure, so a later call tries the device again.
    if (device.isNull() || !device.isFormatSupported(format)) return false;
    buffer_ = std::make_unique<QBuffer>();
    buffer_->setData(bytes_.data() + wav_.dataOffset, qsizetype(wav_.dataSize));
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    sink_->setVolume(volume_);
    QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) {
        if (stopping_ || state != QAudio::IdleState) return;
        // Idle: the buffer ran out (the end) or the device failed.
        const bool failed = sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError;
        // Raised so the state change caused by this stop is ignored by this same handler.
        stopping_ = true;
        sink_->stop();
        stopping_ = false;
        if (failed) {
            if (error_) error_();
        } else if (finish_) {
            finish_(true);
        }
    });
    return true;
}

bool QtAudioOutput::play()
{
    if (!prepareToPlay()) return false;
    if (sink_->state() == QAudio::SuspendedState) {
        sink_->resume();
        return true;
    }
    // Already playing: nothing restarts. A stopped or idle sink is rewound and started from the
    // first sample.
    if (sink_->state() == QAudio::ActiveState) return true;
    buffer_->seek(0);
    sink_->start(buffer_.get());
    // start reports its failure through error(), not through a return value.
    return sink_->error() == QAudio::NoError;
}

void QtAudioOutput::pause()
{
    if (sink_ && sink_->state() == QAudio::ActiveState) sink_->suspend();
}

void QtAudioOutput::stop()
{
    if (!sink_) return;
    stopping_ = true;
    sink_->stop();
    stopping_ = false;
    // Rewinds so the next play starts at the beginning; pause keeps the position instead.
    buffer_->seek(0);
}

bool QtAudioOutput::isPlaying() const
{
    return sink_ && sink_->state() == QAudio::ActiveState;
}

double QtAudioOutput::currentTime() const
{
    // Microphone of seconds the sink has processed since its start; 0 before preparation.
    return sink_ ? double(sink_->processedUSecs()) / 1e6 : 0;
}

double QtAudioOutput::duration() const
{
    return wav_.duration();
}

void QtAudioOutput::setVolume(float volume)
{
    volume_ = volume;
    if (sink_) sink_->setVolume(volume);
}

void QtAudioOutput::setFinishHandler(FinishHandler handler)
{
    finish_ = std::move(handler);
}

void QtAudioOutput::setDecodeErrorHandler(ErrorHandler handler)
{
    error_ = std::move(handler);
}

bool QtAudioOutputFactory::available()
{
    return QCoreApplication::instance() && !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<AudioOutput> QtAudioOutputFactory::create(const std::string& wavBytes)
{
    const auto wav = WavFile::parse(wavBytes);
    // Bytes that are not a usable PCM WAV give no player at all.
    if (!wav) return nullptr;
    return std::make_unique<QtAudioOutput>(wavBytes, *wav);
}
