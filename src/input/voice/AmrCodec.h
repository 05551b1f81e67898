#pragma once
// Voice messages travel and are stored as AMR-NB files in the storage format
// (the magic "#!AMR\n", then frames of a one-byte header and the speech
// bits). The speech coding is opencore-amr's; these two functions only find
// the samples, cut them into 20 ms frames and wrap the results.
//
// Both work on whole byte buffers, keep no state between calls and never read
// outside the buffer they are given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// PCM samples (raw, or inside a WAV or CAF file) to an AMR file in the
// 12.2 kbit/s mode. `channels` 1 or 2, `bitsPerSample` 8 or 16; 16-bit
// samples are signed little-endian, 8-bit ones unsigned. Nothing for no input,
// for samples that would start at or after the end, or for another channel
// and width combination; otherwise at least the magic.
std::optional<std::string> EncodeWAVEToAMR(std::optional<std::string_view> data, int channels,
                                           int bitsPerSample);

// An AMR file (or a 3GP file carrying AMR frames) to a WAV file of 8000 Hz
// mono 16-bit samples, 160 per decoded frame. Nothing for no input, for data
// that is neither, for a file whose first frame is missing or cut short, and
// for a first header that names no speech mode.
std::optional<std::string> DecodeAMRToWAVE(std::optional<std::string_view> data);

// The storage-format sizes of the speech modes.
class AmrFormat {
public:
    static constexpr std::string_view kMagic{"#!AMR\n", 6};
    static constexpr int kSamplesPerFrame = 160;
    static constexpr int kSampleRate = 8000;
    // MR122's frame: header 0x3C and 31 bytes of speech bits.
    static constexpr uint8_t kMr122Header = 0x3C;
    static constexpr size_t kMr122FrameSize = 32;
    static constexpr size_t kWavHeaderSize = 48;

    // Frame size in bytes, header included, of the mode that header byte `h`
    // names; 0 for the mode indexes 8 to 15, which carry no speech.
    static size_t frameSizeForHeader(uint8_t h);
    // The WAV header that DecodeAMRToWAVE writes in front of `frames` frames.
    static std::string wavHeader(size_t frames);
};
