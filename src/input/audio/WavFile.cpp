/*
 * Reads and writes the plain RIFF WAVE layout with little-endian helpers. parse walks the chunks
 * after the 12-byte RIFF/WAVE preamble, keeps the PCM fields of "fmt " and stops at the first
 * "data" chunk, which must come after a usable format. header writes the fixed 44-byte form with a
 * 16-byte format chunk, and duration counts whole frames only.
 */
#include "input/audio/WavFile.h"

namespace {

uint32_t le32(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(std::string_view b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

void put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

void put16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

}  // namespace

std::optional<WavFile> WavFile::parse(std::string_view bytes)
{
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    WavFile wav;
    bool haveFormat = false;
    uint64_t pos = 12;
    // Offsets are 64-bit, so adding a 32-bit chunk size to them cannot wrap.
    while (pos + 8 <= bytes.size()) {
        const std::string_view type = bytes.substr(size_t(pos), 4);
        const uint64_t size = le32(bytes, size_t(pos + 4));
        const uint64_t body = pos + 8;
        if (type == "fmt ") {
            // Format tag 1 means integer PCM; channels, rate and bits sit at offsets 2, 4 and 14
            // of the chunk body.
            if (size < 16 || body + 16 > bytes.size() || le16(bytes, size_t(body)) != 1) {
                return std::nullopt;
            }
            wav.channels = le16(bytes, size_t(body + 2));
            wav.sampleRate = le32(bytes, size_t(body + 4));
            wav.bitsPerSample = le16(bytes, size_t(body + 14));
            haveFormat = true;
        } else if (type == "data") {
            if (!haveFormat || wav.channels == 0 || wav.sampleRate == 0 ||
                (wav.bitsPerSample != 8 && wav.bitsPerSample != 16)) {
                return std::nullopt;
            }
            wav.dataOffset = size_t(body);
            const uint64_t available = bytes.size() - body;
            // A declared size beyond the buffer is cut to the bytes present, then to whole frames:
            // 1001 bytes of 16-bit stereo, with 4-byte frames, keep 1000.
            wav.dataSize = size_t(size < available ? size : available);
            wav.dataSize -= wav.dataSize % wav.bytesPerFrame();
            return wav;
        }
        // Chunks are padded to even length: a 7-byte chunk at 12 puts the next one at 12 + 8 + 7 +
        // 1 = 28.
        pos = body + size + (size & 1);
    }
    return std::nullopt;
}

std::string WavFile::header(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample, uint32_t dataSize)
{
    std::string out;
    out.reserve(44);
    out += "RIFF";
    // The RIFF size counts all bytes after its own 8: the 36 header bytes that follow, plus the
    // samples.
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, sampleRate);
    // Byte rate, e.g. 8000 Hz mono 16-bit gives 16000; block align follows as bytes per frame.
    put32(out, sampleRate * channels * (bitsPerSample / 8));
    put16(out, uint16_t(channels * (bitsPerSample / 8)));
    put16(out, bitsPerSample);
    out += "data";
    put32(out, dataSize);
    return out;
}

double WavFile::duration() const
{
    const uint32_t frame = bytesPerFrame();
    // E.g. 16000 bytes at 8000 Hz mono 16-bit make 8000 frames, one second; a zero frame size or
    // rate gives 0 instead of dividing by zero.
    return frame == 0 || sampleRate == 0 ? 0 : double(dataSize / frame) / sampleRate;
}
