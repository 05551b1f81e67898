/*
 * Feeds a recorded 8000 Hz mono 16-bit file to a sink as if it were live input. start loads every
 * sample into samples_, notes the clock's start time and schedules a repeating timer on the main
 * queue. On each tick deliver works out how many samples the elapsed clock time calls for and
 * sends the ones not yet sent, wrapping at the end of the file. generation_ ties each timer
 * callback to one start, so a callback already queued when stop runs does nothing.
 */
#include "input/audio/WavFileMicrophone.h"

#include "base/AtomicFile.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "input/audio/WavFile.h"

#include <cmath>
#include <cstring>

WavFileMicrophone::WavFileMicrophone(std::string path, base::ClockPtr clock)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : base::Clock::shared())
{
}

WavFileMicrophone::~WavFileMicrophone()
{
    stop();
}

bool WavFileMicrophone::start(Sink sink)
{
    stop();
    std::string bytes;
    if (base::AtomicFile::read(path_, bytes) != base::AtomicFile::ReadResult::Ok) {
        BLOG(Warn, "no recording at " << path_);
        return false;
    }
    const auto wav = WavFile::parse(bytes);
    if (!wav || wav->sampleRate != 8000 || wav->channels != 1 || wav->bitsPerSample != 16 || wav->dataSize == 0) {
        BLOG(Warn, "not an 8000 Hz mono 16-bit recording: " << path_);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.resize(wav->dataSize / 2);
    for (size_t i = 0; i < samples_.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + wav->dataOffset + 2 * i);
        // Two little-endian bytes to a signed sample: 0xFF then 0x7F give 32767.
        samples_[i] = int16_t(uint16_t(p[0] | p[1] << 8));
    }
    sink_ = std::move(sink);
    startTime_ = clock_->now();
    delivered_ = 0;
    // Captured by the callback and compared later, so stop or a new start silences callbacks of
    // this run.
    const uint64_t generation = generation_;
    timer_ = clock_->schedule(
        kInterval, base::MainQueue::shared(),
        [this, generation] {
            {
                std::lock_guard<std::mutex> guard(mutex_);
                if (generation != generation_) return;
            }
            deliver();
        },
        kInterval, "deliver", this);
    return true;
}

void WavFileMicrophone::stop()
{
    base::TimerId timer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        timer = timer_;
        timer_ = 0;
        sink_ = nullptr;
    }
    // Cancelled outside the lock, so a callback waiting on the mutex can still finish.
    if (timer) clock_->cancel(timer);
}

void WavFileMicrophone::deliver()
{
    std::vector<int16_t> chunk;
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sink_ || samples_.empty()) return;
        // Rounded to the nearest sample so that float steps of the clock
        // neither lose nor repeat one.
        const auto due = uint64_t(std::llround((clock_->now() - startTime_) * 8000.0));
        if (due <= delivered_) return;
        chunk.resize(size_t(due - delivered_));
        for (size_t i = 0; i < chunk.size(); ++i) {
            // The modulo wraps to the file's start, so delivery repeats the recording for as long
            // as the timer runs.
            chunk[i] = samples_[size_t((delivered_ + i) % samples_.size())];
        }
        delivered_ = due;
        sink = sink_;
    }
    // Called on a copy, without the lock, so the sink may call stop or start without deadlocking.
    sink(chunk.data(), chunk.size());
}
