/*
 * Plays a parsed WAV by copying its samples into an output file at the pace of a clock. play opens
 * the file with a placeholder header and schedules a tick every kInterval on the main queue; each
 * tick writes the frames due since playback last started. Reaching the last frame, stop or
 * destruction rewrites the header with the bytes written and closes the file. The factory makes
 * one output per sound in a numbered file of its folder.
 */
#include "input/audio/FileAudioOutput.h"

#include "base/Logger.h"
#include "base/MainQueue.h"

#include <cmath>
#include <filesystem>

FileAudioOutput::FileAudioOutput(std::string bytes, WavFile wav, std::string outputPath, base::ClockPtr clock)
    : bytes_(std::move(bytes)), wav_(wav), outputPath_(std::move(outputPath)),
      clock_(clock ? std::move(clock) : base::Clock::shared())
{
}

// alive_ is cleared first so a tick already queued on the main queue does nothing with the dying
// object.
FileAudioOutput::~FileAudioOutput()
{
    alive_->store(false);
    if (timer_) clock_->cancel(timer_);
    closeOutput();
}

bool FileAudioOutput::prepareToPlay()
{
    std::lock_guard<std::mutex> lock(mutex_);
    prepared_ = wav_.dataSize > 0;
    return prepared_;
}

bool FileAudioOutput::play()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (playing_) return true;
    if (!prepared_ && wav_.dataSize == 0) return false;
    prepared_ = true;
    if (!out_) {
        out_ = std::fopen(outputPath_.c_str(), "wb");
        if (!out_) {
            BLOG(Warn, "cannot write the played sound to " << outputPath_);
            return false;
        }
        // Header with data size 0; closeOutput rewrites it with bytesOut_.
        const std::string header = WavFile::header(wav_.sampleRate, wav_.channels, wav_.bitsPerSample, 0);
        std::fwrite(header.data(), 1, header.size(), out_);
        bytesOut_ = 0;
    }
    playing_ = true;
    // Elapsed time is measured from here, on top of frames already played, so a paused sound
    // resumes where it stopped.
    segmentStart_ = clock_->now();
    segmentFrames_ = framesPlayed_;
    auto alive = alive_;
    timer_ = clock_->schedule(
        kInterval, base::MainQueue::shared(),
        [this, alive] {
            if (alive->load()) tick();
        },
        kInterval, "tick", this);
    return true;
}

void FileAudioOutput::tick()
{
    FinishHandler finish;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playing_) return;
        const size_t total = wav_.dataSize / wav_.bytesPerFrame();
        // Frames due by the clock: at 8000 Hz, 0.02 s after starting with 0 frames played gives
        // 160, which at 2 bytes per frame writes 320 bytes.
        const auto due = size_t(std::llround((clock_->now() - segmentStart_) * wav_.sampleRate)) + segmentFrames_;
        // Clamped to the sound's length, so a late tick never writes past the data.
        const size_t upTo = std::min(due, total);
        if (upTo > framesPlayed_ && out_) {
            const size_t from = wav_.dataOffset + framesPlayed_ * wav_.bytesPerFrame();
            const size_t size = (upTo - framesPlayed_) * wav_.bytesPerFrame();
            std::fwrite(bytes_.data() + from, 1, size, out_);
            bytesOut_ += size;
        }
        framesPlayed_ = std::max(framesPlayed_, upTo);
        if (framesPlayed_ < total) return;
        playing_ = false;
        clock_->cancel(timer_);
        // framesPlayed_ is reset so the next play starts from the beginning, in a freshly
        // truncated file.
        timer_ = 0;
        framesPlayed_ = 0;
        finish = finish_;
    }
    // closeOutput takes mutex_ itself, so it is called after the lock is released; the finish
    // handler likewise runs unlocked.
    closeOutput();
    if (finish) finish(true);
}

// Keeps the position and the open file, so play continues the same output.
void FileAudioOutput::pause()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playing_) return;
    playing_ = false;
    clock_->cancel(timer_);
    timer_ = 0;
}

// Unlike pause, goes back to the start and completes the file; a later play reopens the same path
// and overwrites it.
void FileAudioOutput::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
        if (timer_) clock_->cancel(timer_);
        timer_ = 0;
        framesPlayed_ = 0;
    }
    closeOutput();
}

void FileAudioOutput::closeOutput()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!out_) return;
    const std::string header =
        WavFile::header(wav_.sampleRate, wav_.channels, wav_.bitsPerSample, uint32_t(bytesOut_));
    std::fseek(out_, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), out_);
    std::fclose(out_);
    out_ = nullptr;
}

bool FileAudioOutput::isPlaying() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
}

double FileAudioOutput::currentTime() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return double(framesPlayed_) / wav_.sampleRate;
}

double FileAudioOutput::duration() const
{
    return wav_.duration();
}

void FileAudioOutput::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = volume;
}

float FileAudioOutput::volume() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

void FileAudioOutput::setFinishHandler(FinishHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    finish_ = std::move(handler);
}

void FileAudioOutput::setDecodeErrorHandler(ErrorHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = std::move(handler);
}

FileAudioOutputFactory::FileAudioOutputFactory(std::string folder, base::ClockPtr clock)
    : folder_(std::move(folder)), clock_(clock ? std::move(clock) : base::Clock::shared())
{
}

std::unique_ptr<AudioOutput> FileAudioOutputFactory::create(const std::string& wavBytes)
{
    const auto wav = WavFile::parse(wavBytes);
    if (!wav) return nullptr;
    std::error_code ec;
    // A failure to make the folder is ignored here; it shows when play cannot open the file.
    std::filesystem::create_directories(folder_, ec);
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbers count up per factory from 1: played-1.wav, played-2.wav and so on.
    last_ = folder_ + "/played-" + std::to_string(++made_) + ".wav";
    return std::make_unique<FileAudioOutput>(wavBytes, *wav, last_, clock_);
}

std::string FileAudioOutputFactory::lastOutputPath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}
