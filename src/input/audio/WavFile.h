#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The layout of a RIFF WAVE file of integer PCM samples: what the recorder
// writes, what the microphone stand-in reads and what the players accept.
struct WavFile {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    size_t dataOffset = 0;  // first sample byte
    size_t dataSize = 0;    // sample bytes, cut to what the buffer holds

    // Reads the chunks of `bytes`: "RIFF", "WAVE", a PCM "fmt " chunk (of 16
    // bytes or more) and a "data" chunk. Nothing for anything else, and for a
    // layout with no channel, no rate or a width other than 8 or 16 bits.
    static std::optional<WavFile> parse(std::string_view bytes);

    // The 44-byte header of `dataSize` bytes of samples.
    static std::string header(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                              uint32_t dataSize);

    uint32_t bytesPerFrame() const { return uint32_t(channels) * (bitsPerSample / 8); }
    double duration() const;
};
