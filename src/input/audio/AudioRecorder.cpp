/*
 * Records microphone samples into a WAV file and meters their level. create checks the path,
 * source and settings; prepareToRecord opens the file with a placeholder header; record starts the
 * source, whose deliveries reach receive; stop halts the source, rewrites the header with the true
 * data size, closes the file and posts the finish handler to the main queue. One mutex guards all
 * state, since deliveries and the caller's calls may come from different threads.
 */
#include "input/audio/AudioRecorder.h"

#include "base/MainQueue.h"
#include "input/audio/WavFile.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives -1 for a missing or non-numeric key, which no checked value equals, so an absent key is
// refused.
double number(const base::Value& settings, const char* key)
{
    auto it = settings.find(key);
    return it != settings.end() && it->is_number() ? it->get<double>() : -1;
}

// A missing or non-boolean key counts as false, so the endianness and float keys may be left out.
bool flag(const base::Value& settings, const char* key)
{
    auto it = settings.find(key);
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, const base::Value& settings,
                                                     std::shared_ptr<MicrophoneSource> source, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return nullptr;
    };
    if (path.empty()) return fail("no file to record into");
    if (!source) return fail("no microphone");
    if (!settings.is_object() || number(settings, kFormatIDKey) != double(kFormatLinearPCM) ||
        number(settings, kSampleRateKey) != 8000.0 || number(settings, kNumberOfChannelsKey) != 1.0 ||
        number(settings, kLinearPCMBitDepthKey) != 16.0 || flag(settings, kLinearPCMIsBigEndianKey) ||
        flag(settings, kLinearPCMIsFloatKey)) {
        return fail("unsupported recording format");
    }
    if (error) error->clear();
    // Uses new rather than make_shared, because the constructor is private.
    return std::shared_ptr<AudioRecorder>(new AudioRecorder(path, std::move(source)));
}

AudioRecorder::AudioRecorder(std::string path, std::shared_ptr<MicrophoneSource> source)
    : path_(std::move(path)), source_(std::move(source))
{
}

AudioRecorder::~AudioRecorder()
{
    if (recording_) source_->stop();
    if (file_) std::fclose(file_);
}

void AudioRecorder::setFinishHandler(FinishHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    finish_ = std::move(handler);
}

void AudioRecorder::setMeteringEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    metering_ = enabled;
}

bool AudioRecorder::prepareToRecord()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) return true;
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) return false;
    // Data size 0 for now; stop writes the real size once the sample count is known.
    const std::string header = WavFile::header(8000, 1, 16, 0);
    writeFailed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    samplesWritten_ = 0;
    return !writeFailed_;
}

bool AudioRecorder::record()
{
    if (isRecording() || !prepareToRecord()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set before starting the source, since receive drops any delivery that arrives while
        // recording_ is false.
        recording_ = true;
    }
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    // The sink holds only a weak pointer, so the source does not keep the recorder alive and a
    // delivery after the recorder is gone is ignored.
    const bool started = source_->start([weak](const int16_t* samples, size_t count) {
        if (auto self = weak.lock()) self->receive(samples, count);
    });
    if (!started) {
        std::lock_guard<std::mutex> lock(mutex_);
        recording_ = false;
    }
    return started;
}

bool AudioRecorder::isRecording() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return recording_;
}

void AudioRecorder::receive(const int16_t* samples, size_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recording_ || !file_) return;
    // Each 16-bit sample becomes two bytes, low byte first: -2 is 0xFFFE, written as 0xFE then
    // 0xFF.
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        const auto v = uint16_t(samples[i]);
        bytes[2 * i] = char(v & 0xFF);
        bytes[2 * i + 1] = char(v >> 8);
        sumOfSquares_ += double(samples[i]) * double(samples[i]);
    }
    meteredSamples_ += count;
    // A short write is remembered and turns the finish into a failure; the samples still count.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) writeFailed_ = true;
    samplesWritten_ += count;
}

void AudioRecorder::stop()
{
    bool successfully = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!recording_) return;
        recording_ = false;
    }
    // Called without the lock, since a delivery in progress takes mutex_ inside receive.
    source_->stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (file_) {
            // 8000 samples of 16 bits give a data size of 16000 bytes.
            const std::string header = WavFile::header(8000, 1, 16, uint32_t(samplesWritten_ * 2));
            if (std::fseek(file_, 0, SEEK_SET) != 0 ||
                std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
                writeFailed_ = true;
            }
            if (std::fclose(file_) != 0) writeFailed_ = true;
            file_ = nullptr;
        }
        successfully = !writeFailed_;
    }
    // The platform reports the end later, from the main loop.
    auto self = shared_from_this();
    // The copied shared pointer keeps the recorder alive until the posted finish runs.
    base::MainQueue::shared()->async([self, successfully] {
        FinishHandler handler;
        {
            // The handler is copied under the lock and called outside it, so it may call back into
            // the recorder.
            std::lock_guard<std::mutex> lock(self->mutex_);
            handler = self->finish_;
        }
        if (handler) handler(*self, successfully);
    });
}

void AudioRecorder::updateMeters()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Without new samples the last level stays.
    if (!metering_ || meteredSamples_ == 0) return;
    // Mean square normalised to full scale: samples of 16384 give 0.25, which the next line turns
    // into about -6 dB.
    const double meanSquare = sumOfSquares_ / double(meteredSamples_) / (32768.0 * 32768.0);
    // Pure silence gives -160 instead of the logarithm of zero.
    const double db = meanSquare > 0 ? 10.0 * std::log10(meanSquare) : double(kSilence);
    averagePower_ = float(std::clamp(db, double(kSilence), 0.0));
    // Reset so the next update covers only later samples.
    sumOfSquares_ = 0;
    meteredSamples_ = 0;
}

float AudioRecorder::averagePowerForChannel(int channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only channel 0 exists; any other reads as silence.
    return channel == 0 ? averagePower_ : kSilence;
}

double AudioRecorder::currentTime() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Samples at 8000 Hz: 4000 written give 0.5 seconds.
    return double(samplesWritten_) / 8000.0;
}
