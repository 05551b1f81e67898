/*
 * Converts audio between PCM and AMR-NB with the opencore codec. Encoding finds where the samples
 * start in a CAF or WAVE buffer (any other buffer is read as samples from byte 0), makes each
 * 160-sample frame 16-bit mono and appends it coded at MR122 after the AMR magic. Decoding takes
 * an AMR file, or a 3GP file whose box after "ftyp" is rewrapped as one, fixes the mode from the
 * first frame's header byte, and decodes each frame found by scanning for that byte. Once the
 * frame count is known, it writes a 16-bit mono WAVE header over space reserved before the
 * samples.
 */
#include "input/voice/AmrCodec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace {

uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t readBE32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void appendLE32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

void appendLE16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

bool startsWith(std::string_view data, size_t at, std::string_view word)
{
    return data.size() >= at + word.size() && data.compare(at, word.size(), word) == 0;
}

// Where the samples of a CAF file start: after the header of its "data"
// chunk, reached through "desc" and "free" in that order; 0 otherwise.
size_t cafSampleOffset(std::string_view data)
{
    static constexpr std::string_view order[] = {"desc", "free", "data"};
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    uint64_t pos = 8;
    for (std::string_view expected : order) {
        if (pos + 12 > data.size() || data.substr(pos, 4) != expected) {
            return 0;
        }
        // An 8-byte big-endian size of which only the low half counts.
        const uint32_t size = readBE32(bytes + pos + 8);
        if (size == 0) {
            return 0;
        }
        if (expected == "data") {
            return size_t(pos + 12);
        }
        // A chunk header is 12 bytes (type plus 8-byte size), so a "desc" at 8 with size 32 puts
        // "free" at 52.
        pos += 12 + uint64_t(size);
    }
    return 0;
}

// Where the samples of a RIFF WAVE file start: after the header of its first
// "data" chunk; 0 when no such header lies inside the buffer.
size_t wavSampleOffset(std::string_view data)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    uint64_t pos = 12;
    while (pos + 8 <= data.size()) {
        if (data.substr(pos, 4) == "data") {
            return size_t(pos + 8);
        }
        const uint64_t size = readLE32(bytes + pos + 4);
        // Odd sizes are padded to even: a "fmt " chunk of 16 at 12 leads to 36, and a "data"
        // header there gives samples at 44.
        pos += 8 + size + (size & 1);
    }
    return 0;
}

// These deleters let unique_ptr release the codec states on every return path.
struct EncoderDeleter {
    void operator()(void* state) const { Encoder_Interface_exit(state); }
};
struct DecoderDeleter {
    void operator()(void* state) const { Decoder_Interface_exit(state); }
};

// One input frame of the given layout as 160 samples.
void takeFrame(const unsigned char* in, int channels, int bits, short* out)
{
    const int n = AmrFormat::kSamplesPerFrame;
    if (bits == 16 && channels == 1) {
        // Little-endian hosts copy the bytes as they are; other hosts assemble each sample from
        // its low and high byte.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, in, size_t(n) * 2);
            return;
        }
        for (int i = 0; i < n; ++i) {
            out[i] = short(uint16_t(in[2 * i] | in[2 * i + 1] << 8));
        }
    } else if (bits == 16) {
        for (int i = 0; i < n; ++i) {
            const uint16_t left = uint16_t(in[4 * i] | in[4 * i + 1] << 8);
            const uint16_t right = uint16_t(in[4 * i + 2] | in[4 * i + 3] << 8);
            out[i] = short(int16_t(uint16_t(left + right)) >> 1);
        }
    } else {
        // 8-bit input keeps only the first channel's byte of each sample, shifted left by 7 into
        // the 16-bit range.
        for (int i = 0; i < n; ++i) {
            out[i] = short(in[i * channels] << 7);
        }
    }
}

}  // namespace

size_t AmrFormat::frameSizeForHeader(uint8_t h)
{
    static constexpr std::array<int, 8> bitRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
    // The mode is bits 3–6 of the header byte; modes 8 to 15 have no entry here and give 0, which
    // the decoder rejects.
    const unsigned mode = (h >> 3) & 0x0F;
    if (mode >= bitRates.size()) {
        return 0;
    }
    // floor(rate / 50 / 8 + 0.5) + 1, in integers.
    return size_t((bitRates[mode] + 200) / 400) + 1;
}

std::string AmrFormat::wavHeader(size_t frames)
{
    // 16-bit mono: for example, 50 frames of 160 samples give 16000 data bytes.
    const uint32_t dataSize = uint32_t(frames * kSamplesPerFrame * 2);
    std::string out;
    out.reserve(kWavHeaderSize);
    out += "RIFF";
    // The fields below add up to 48 bytes, with a 20-byte fmt chunk that ends in four zero bytes,
    // so the RIFF size is 48 − 8 + data = 40 + data.
    appendLE32(out, 40 + dataSize);
    out += "WAVEfmt ";
    appendLE32(out, 20);
    appendLE16(out, 1);
    appendLE16(out, 1);
    appendLE32(out, kSampleRate);
    appendLE32(out, kSampleRate * 2);
    appendLE16(out, 2);
    appendLE16(out, 16);
    appendLE32(out, 0);
    out += "data";
    appendLE32(out, dataSize);
    return out;
}

std::optional<std::string> EncodeWAVEToAMR(std::optional<std::string_view> input, int channels,
                                           int bitsPerSample)
{
    if (!input) {
        return std::nullopt;
    }
    // Only mono or stereo at 8 or 16 bits is read; any other layout gives nothing.
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16)) {
        return std::nullopt;
    }
    const std::string_view data = *input;
    size_t offset = 0;
    if (startsWith(data, 0, "caff")) {
        offset = cafSampleOffset(data);
    } else if (startsWith(data, 0, "RIFF") && startsWith(data, 8, "WAVE")) {
        offset = wavSampleOffset(data);
    }
    // An offset at or past the end means there are no samples. Offset 0 also covers a container
    // that did not parse, and all its bytes are then encoded.
    if (offset >= data.size()) {
        return std::nullopt;
    }

    const size_t inputFrame = size_t(AmrFormat::kSamplesPerFrame) * channels * (bitsPerSample / 8);
    const size_t frames = (data.size() - offset) < 320 ? 0 : (data.size() - offset) / inputFrame;
    std::string out;
    out.reserve(AmrFormat::kMagic.size() + frames * AmrFormat::kMr122FrameSize);
    out.append(AmrFormat::kMagic);

    // The argument 0 turns DTX off, so every frame is coded as speech rather than as silence
    // descriptors.
    std::unique_ptr<void, EncoderDeleter> encoder(Encoder_Interface_init(0));
    if (!encoder) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    short samples[AmrFormat::kSamplesPerFrame];
    unsigned char coded[64];
    size_t pos = offset;
    // Each step needs 320 bytes and a whole input frame; a shorter tail is dropped, and input
    // shorter than that yields only the magic.
    while (data.size() - pos >= 320 && data.size() - pos >= inputFrame) {
        takeFrame(bytes + pos, channels, bitsPerSample, samples);
        const int n = Encoder_Interface_Encode(encoder.get(), MR122, samples, coded, 0);
        if (n > 0) {
            out.append(reinterpret_cast<const char*>(coded), size_t(n));
        }
        pos += inputFrame;
    }
    return out;
}

std::optional<std::string> DecodeAMRToWAVE(std::optional<std::string_view> input)
{
    if (!input || input->empty()) {
        return std::nullopt;
    }
    std::string_view data = *input;
    std::string rewrapped;
    // A buffer is taken as 3GP only when it lacks the AMR magic, is at least 50 bytes long and has
    // "ftyp" at byte 4.
    if (!startsWith(data, 0, AmrFormat::kMagic) && data.size() >= 50 && startsWith(data, 4, "ftyp")) {
        // A 3GP file: the box after "ftyp" holds the frames.
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        const uint64_t ftypSize = readBE32(bytes);
        // The ftyp box holds 16 bytes before its compatible brands, so a 24-byte box has 2 brands
        // and the next box starts at 24.
        const uint64_t brands = ftypSize >= 20 ? (ftypSize - 16) / 4 : 0;
        const uint64_t next = 16 + 4 * brands;
        if (next + 8 > data.size()) {
            return std::nullopt;
        }
        const uint64_t boxSize = readBE32(bytes + next);
        if (boxSize < 8 || next + boxSize > data.size()) {
            return std::nullopt;
        }
        rewrapped.reserve(size_t(boxSize - 2));
        rewrapped.append(AmrFormat::kMagic);
        rewrapped.append(data.substr(size_t(next + 8), size_t(boxSize - 8)));
        data = rewrapped;
    }
    if (!startsWith(data, 0, AmrFormat::kMagic) || data.size() < 8) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // The first frame's header sits right after the 6 magic bytes; its mode fixes the frame size
    // for the whole file.
    const unsigned char h = bytes[6];
    const size_t frameSize = AmrFormat::frameSizeForHeader(h);
    if (frameSize == 0 || 6 + frameSize > data.size()) {
        return std::nullopt;
    }

    std::unique_ptr<void, DecoderDeleter> decoder(Decoder_Interface_init());
    if (!decoder) {
        return std::nullopt;
    }
    // At most one frame per header-sized step after the first.
    const size_t maxFrames = 1 + (data.size() - 6 - frameSize) / frameSize;
    std::string out;
    out.reserve(AmrFormat::kWavHeaderSize + maxFrames * AmrFormat::kSamplesPerFrame * 2);
    // The header's bytes are reserved now and filled in once the frame count is known.
    out.resize(AmrFormat::kWavHeaderSize);
    short samples[AmrFormat::kSamplesPerFrame];
    size_t frames = 0;
    size_t pos = 6;
    for (;;) {
        // The library reads exactly the frame size of the header's mode, which
        // is `frameSize`: the frame lies wholly inside the buffer.
        Decoder_Interface_Decode(decoder.get(), bytes + pos, samples, 0);
        static_assert(sizeof(short) == 2);
        const size_t at = out.size();
        out.resize(at + sizeof(samples));
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out.data() + at, samples, sizeof(samples));
        } else {
            for (int i = 0; i < AmrFormat::kSamplesPerFrame; ++i) {
                const auto s = uint16_t(samples[i]);
                out[at + 2 * i] = char(s & 0xFF);
                out[at + 2 * i + 1] = char(s >> 8);
            }
        }
        ++frames;
        pos += frameSize;
        // The next frame starts at the next byte equal to the reference header.
        const void* found = pos < data.size() ? std::memchr(bytes + pos, h, data.size() - pos) : nullptr;
        if (!found) {
            break;
        }
        // Bytes before the match, such as frames of another mode, are skipped.
        pos = size_t(static_cast<const unsigned char*>(found) - bytes);
        // A match too near the end to hold a whole frame ends decoding, which keeps the bound the
        // decoder call relies on.
        if (pos + frameSize > data.size()) {
            break;
        }
    }
    const std::string header = AmrFormat::wavHeader(frames);
    std::memcpy(out.data(), header.data(), header.size());
    return out;
}
