/*
 * Checks the AMR-NB voice functions against opencore-amr used directly. EncodeWAVEToAMR must
 * match, byte for byte, what the library's encoder makes of the same samples in its 12.2 kbit/s
 * mode. DecodeAMRToWAVE must give a 48-byte WAV header followed by exactly the samples the
 * library's decoder makes of the same frames. The helpers build inputs by hand (WAV, CAF, 3GP
 * boxes and raw frames) and read header fields back little-endian. The cases cover where samples
 * start in each container, channel and width layouts, partial trailing frames, scanning past other
 * frames, and refusal of broken or truncated input.
 */
#include "input/voice/AmrCodec.h"

#include "support/SpeechSamples.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string kMagic("#!AMR\n");

uint32_t le32(const std::string& b, size_t at)
{
    // Each char is cast to uint8_t first, so bytes of 0x80 and above do not sign-extend into the
    // higher bits.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t le16(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

std::string be32(uint32_t v)
{
    // Big-endian, as the 64-bit chunk sizes of CAF (high half zero) and the 3GP box sizes need.
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

std::string le32Bytes(uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}

// What opencore-amr itself makes of the samples.
std::string bareEncode(const std::vector<int16_t>& samples)
{
    std::string out = kMagic;
    // The library encodes one frame of 160 samples per call, and samples left over after the last
    // full frame are dropped. The last argument 0 forces no output format.
    void* encoder = Encoder_Interface_init(0);
    unsigned char frame[64];
    for (size_t at = 0; at + 160 <= samples.size(); at += 160) {
        const int n = Encoder_Interface_Encode(encoder, MR122, samples.data() + at, frame, 0);
        out.append(reinterpret_cast<char*>(frame), size_t(n));
    }
    Encoder_Interface_exit(encoder);
    return out;
}

// The samples opencore-amr decodes from the given frames, one after another.
std::string bareDecode(const std::vector<std::string>& frames)
{
    std::string out;
    void* decoder = Decoder_Interface_init();
    short samples[160];
    for (const auto& frame : frames) {
        Decoder_Interface_Decode(decoder, reinterpret_cast<const unsigned char*>(frame.data()), samples, 0);
        // Each frame decodes to 160 samples, or 320 bytes, appended in memory order.
        out.append(reinterpret_cast<const char*>(samples), sizeof(samples));
    }
    Decoder_Interface_exit(decoder);
    return out;
}

// Little-endian 16-bit samples of the bytes.
std::vector<int16_t> samplesOf(const std::string& bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(le16(bytes, 2 * i));
    return s;
}

std::vector<std::string> framesOf(const std::string& amr, size_t frameSize = 32)
{
    std::vector<std::string> frames;
    // Frames start after the 6-byte magic and have a fixed size (32 for the 12.2 kbit/s mode). A
    // trailing partial frame is skipped.
    for (size_t at = 6; at + frameSize <= amr.size(); at += frameSize) frames.push_back(amr.substr(at, frameSize));
    return frames;
}

std::string chunk(const std::string& type, const std::string& body)
{
    // RIFF chunks are padded to an even length. The padding byte is not counted in the size.
    return type + le32Bytes(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string wavWithFiller(const std::string& pcm, size_t fillerSize)
{
    // A 16-byte PCM fmt body: one channel at 8000 Hz, 16000 bytes a second, 2-byte blocks of 16
    // bits.
    const std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32Bytes(8000) + le32Bytes(16000) +
                            std::string("\x02\x00\x10\x00", 4);
    std::string body = "WAVE" + chunk("fmt ", fmt) + chunk("LIST", std::string(fillerSize, 'f'));
    body += "data" + le32Bytes(uint32_t(pcm.size())) + pcm;
    return "RIFF" + le32Bytes(uint32_t(body.size())) + body;
}

std::string cafChunk(const std::string& type, const std::string& body)
{
    // A CAF chunk header is the type followed by an 8-byte big-endian size.
    return type + be32(0) + be32(uint32_t(body.size())) + body;
}

std::string encoded(const std::string& input, int channels = 1, int bits = 16)
{
    auto out = EncodeWAVEToAMR(input, channels, bits);
    return out ? *out : std::string("<none>");
}

// ----------------------------------------------------------------- encoding

TEST(AmrEncodeTest, OneSecondOfSpeechIsTheMagicAndFiftyMr122FramesByteForByte)
{
    const auto samples = speech::samples(1.0, 3);
    ASSERT_EQ(samples.size(), 8000u);
    const auto amr = EncodeWAVEToAMR(speech::wavFile(samples), 1, 16);
    ASSERT_TRUE(amr);
    // 8000 samples make 50 frames of 160. Each frame is 32 bytes after the 6-byte magic.
    EXPECT_EQ(amr->size(), 6u + 50u * 32u);
    EXPECT_EQ(amr->substr(0, 6), kMagic);
    // Every frame starts with 0x3C, the mode-7 header that frameSizeForHeader maps to 32 bytes.
    for (const auto& frame : framesOf(*amr)) EXPECT_EQ(uint8_t(frame[0]), 0x3C);
    EXPECT_EQ(*amr, bareEncode(samples));
}

TEST(AmrEncodeTest, ATrailingPartShorterThanAFrameIsDropped)
{
    const std::string pcm = speech::pcmBytes(speech::samples(1.0, 3));
    const std::string longer = pcm + std::string(319, '\x11');
    EXPECT_EQ(encoded(longer), encoded(pcm));
    // The extra 319 bytes are less than one 320-byte frame. The result stays at 50 frames: 6 + 50
    // × 32 = 1606.
    EXPECT_EQ(encoded(longer).size(), 1606u);
}

TEST(AmrEncodeTest, SamplesStartWhereTheContainerSaysOrAtByteZero)
{
    const std::string pcm = speech::pcmBytes(speech::samples(0.5, 5));
    struct Case {
        const char* name;
        std::string input;
        std::string samplesFrom;  // what must encode alike
    };
    // Filler chunk sized so that the "data" header lies at 4088.
    const std::string wav4096 = wavWithFiller(pcm, 4088 - 12 - 24 - 8);
    const std::string cafGood = "caff" + std::string("\x00\x01\x00\x00", 4) + cafChunk("desc", std::string(32, 'd')) +
                                cafChunk("free", std::string(16, '\0')) + cafChunk("data", pcm);
    const std::string cafChan = "caff" + std::string("\x00\x01\x00\x00", 4) + cafChunk("desc", std::string(32, 'd')) +
                                cafChunk("chan", std::string(12, 'c')) + cafChunk("data", pcm);
    const std::string riffNoData = "RIFF" + le32Bytes(0) + "WAVE" + chunk("LIST", pcm);
    // Input whose container is not recognised is encoded from byte zero as raw samples, header
    // bytes included, as the last two cases expect.
    const std::vector<Case> cases = {
        {"wav whose samples begin at byte 4096", wav4096, pcm},
        {"raw samples without a header", pcm, pcm},
        {"caf with desc, free, data", cafGood, pcm},
        {"caf with desc, chan, data is not recognised", cafChan, cafChan},
        {"riff without a data chunk", riffNoData, riffNoData},
    };
    ASSERT_EQ(wav4096.find("data", 12), 4088u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoded(c.input), bareEncode(samplesOf(c.samplesFrom)));
    }
}

TEST(AmrEncodeTest, ChannelAndWidthLayoutsTakeTheirSamples)
{
    // 160 stereo 16-bit pairs, 160 mono bytes, 160 stereo byte pairs.
    std::string stereo16, mono8, stereo8;
    std::vector<int16_t> expect16(160), expect8(160), expectStereo8(160);
    for (int i = 0; i < 160; ++i) {
        // left + right is summed modulo 2^16 and halved as a signed value. The 8-bit expectations
        // are the unsigned byte times 128. For stereo 8-bit only the first byte of each pair
        // shows; the constant 7 never appears.
        const uint16_t left = uint16_t(i * 300), right = uint16_t(60000 - i * 7);
        stereo16 += std::string{char(left & 0xFF), char(left >> 8), char(right & 0xFF), char(right >> 8)};
        expect16[i] = int16_t(int16_t(uint16_t(left + right)) >> 1);
        mono8 += char(i + 40);
        expect8[i] = int16_t((i + 40) << 7);
        stereo8 += std::string{char(200 - i), char(7)};
        expectStereo8[i] = int16_t((200 - i) << 7);
    }
    // Two input frames each, so that 320 bytes remain at the first.
    EXPECT_EQ(encoded(stereo16 + stereo16, 2, 16), bareEncode([&] {
        auto s = expect16;
        s.insert(s.end(), expect16.begin(), expect16.end());
        return s;
    }()));
    // Two 8-bit frames are 320 bytes: after the first, fewer than 320 remain.
    EXPECT_EQ(encoded(mono8 + mono8, 1, 8), bareEncode(expect8));
    // 160 stereo byte pairs are exactly 320 bytes, one frame.
    EXPECT_EQ(encoded(stereo8, 2, 8), bareEncode(expectStereo8));
}

TEST(AmrEncodeTest, NothingOrTheMagicAloneForInputWithoutWholeFrames)
{
    // No input, empty input, unsupported layouts and a WAV without samples give no result at all.
    EXPECT_FALSE(EncodeWAVEToAMR(std::nullopt, 1, 16));
    EXPECT_FALSE(EncodeWAVEToAMR(std::string(), 1, 16));
    EXPECT_FALSE(EncodeWAVEToAMR(std::string(400, '\0'), 3, 16)) << "three channels";
    EXPECT_FALSE(EncodeWAVEToAMR(std::string(400, '\0'), 1, 24)) << "24-bit samples";
    // A WAV whose data header is its last 8 bytes: the samples start at the end.
    const std::string headerOnly = speech::wavFile({});
    EXPECT_FALSE(EncodeWAVEToAMR(headerOnly, 1, 16));
    // 319 bytes hold only 159 whole samples, and 160 8-bit bytes are under 320. Both give just the
    // magic.
    EXPECT_EQ(encoded(std::string(319, '\x01')), kMagic);
    EXPECT_EQ(encoded(std::string(160, '\x01'), 1, 8), kMagic) << "a whole 8-bit frame but fewer than 320 bytes";
}

// ----------------------------------------------------------------- decoding

TEST(AmrDecodeTest, ThreeFramesGiveAWavOfThreeTimes160Samples)
{
    // Three mode-7 frames: a 0x3C header byte and 31 payload bytes each.
    const std::string amr = kMagic + std::string(1, '\x3C') + std::string(31, '\x55') + std::string(1, '\x3C') +
                            std::string(31, '\x00') + std::string(1, '\x3C') + std::string(31, '\x12');
    const auto wav = DecodeAMRToWAVE(amr);
    ASSERT_TRUE(wav);
    // 3 frames × 160 samples × 2 bytes = 960 bytes after a 48-byte header.
    ASSERT_EQ(wav->size(), 48u + 960u);
    EXPECT_EQ(wav->substr(0, 4), "RIFF");
    // The RIFF size counts everything after its first 8 bytes: 48 − 8 + 960 = 1000.
    EXPECT_EQ(le32(*wav, 4), 1000u);
    EXPECT_EQ(wav->substr(8, 8), "WAVEfmt ");
    // The fmt chunk is 20 bytes, not 16. Its last 4 bytes, at 36, are zero, which puts "data" at
    // 40 and the samples at 48.
    EXPECT_EQ(le32(*wav, 16), 20u);
    EXPECT_EQ(le16(*wav, 20), 1);
    EXPECT_EQ(le16(*wav, 22), 1);
    EXPECT_EQ(le32(*wav, 24), 8000u);
    EXPECT_EQ(le32(*wav, 28), 16000u);
    EXPECT_EQ(le16(*wav, 32), 2);
    EXPECT_EQ(le16(*wav, 34), 16);
    EXPECT_EQ(le32(*wav, 36), 0u);
    EXPECT_EQ(wav->substr(40, 4), "data");
    EXPECT_EQ(le32(*wav, 44), 960u);
    EXPECT_EQ(wav->substr(48), bareDecode(framesOf(amr)));
}

TEST(AmrDecodeTest, EncodedSpeechDecodesBackToAWavOfTheRightLength)
{
    const auto samples = speech::samples(2.0, 9);
    const auto amr = EncodeWAVEToAMR(speech::pcmBytes(samples), 1, 16);
    ASSERT_TRUE(amr);
    const auto wav = DecodeAMRToWAVE(*amr);
    ASSERT_TRUE(wav);
    // Two seconds are 16000 samples, so 100 frames, and each decodes to 320 bytes.
    EXPECT_EQ(wav->size(), 48u + 100u * 320u);
    EXPECT_EQ(wav->substr(48), bareDecode(framesOf(*amr)));
}

TEST(AmrDecodeTest, FramesWithAnotherHeaderArePassedOverByScanning)
{
    const std::string good = std::string(1, '\x3C') + std::string(31, '\x21');
    // A mode-1 frame (header 0x0C, 14 bytes) holding no 0x3C byte.
    const std::string other = std::string(1, '\x0C') + std::string(13, '\x42');
    const std::string amr = kMagic + good + good + other + good;
    const auto wav = DecodeAMRToWAVE(amr);
    ASSERT_TRUE(wav);
    EXPECT_EQ(le32(*wav, 44), 3u * 320u);
    EXPECT_EQ(wav->substr(48), bareDecode({good, good, good}));
    // Bytes after the last whole frame are ignored.
    const auto trailing = DecodeAMRToWAVE(amr + std::string(1, '\x3C') + "tail");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(le32(*trailing, 44), 3u * 320u);
}

TEST(AmrDecodeTest, A3gpFileCarryingAmrDecodesItsSecondBox)
{
    const auto amr = EncodeWAVEToAMR(speech::pcmBytes(speech::samples(0.12, 4)), 1, 16);
    ASSERT_TRUE(amr);
    // 0.12 s is 960 samples, so six frames of 32 bytes after the magic.
    ASSERT_EQ(amr->size(), 6u + 6u * 32u);
    const std::string frames = amr->substr(6);
    // "ftyp" of 24 bytes: major brand, version, two compatible brands.
    const std::string ftyp = be32(24) + "ftyp" + "3gp4" + be32(0) + "isom" + "3gp4";
    // The mdat size of 200 is its 8-byte header plus the 192 frame bytes. The frames follow the
    // header directly with no magic.
    const std::string box = be32(200) + "mdat" + frames;
    const auto wav = DecodeAMRToWAVE(ftyp + box);
    ASSERT_TRUE(wav);
    EXPECT_EQ(le32(*wav, 44), 6u * 320u);
    EXPECT_EQ(wav->substr(48), bareDecode(framesOf(*amr)));
}

TEST(AmrDecodeTest, BrokenAndTruncatedFilesAreRefused)
{
    const std::string frame = std::string(1, '\x3C') + std::string(31, '\x09');
    const std::string ftyp = be32(24) + "ftyp" + "3gp4" + be32(0) + "isom" + "3gp4";
    const struct {
        const char* name;
        std::optional<std::string> input;
    } cases[] = {
        {"no input", std::nullopt},
        {"empty", std::string()},
        {"the magic alone", kMagic},
        {"seven bytes", kMagic + "\x3C"},
        {"a first frame cut short (37 bytes)", kMagic + frame.substr(0, 31)},
        {"not AMR", std::string("RIFF....WAVEfmt ") + std::string(40, 'x')},
        {"49 bytes with ftyp", std::string(4, '\0') + "ftyp" + std::string(41, 'z')},
        {"3gp whose second box reaches past the end", ftyp + be32(200) + "mdat" + frame},
        {"3gp whose second box is shorter than its header", ftyp + be32(4) + "mdat" + std::string(40, 'q')},
        {"3gp whose second box header lies past the end", be32(60) + "ftyp" + std::string(52, 'b')},
        {"a first header of mode 8 (no speech)", kMagic + std::string(1, '\x44') + std::string(40, '\x44')},
        {"a first header of mode 15", kMagic + std::string(1, '\x7C') + std::string(40, '\x7C')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeAMRToWAVE(c.input ? std::optional<std::string_view>(*c.input) : std::nullopt));
    }
}

TEST(AmrDecodeTest, EveryTruncationDecodesTheWholeFramesItHoldsAndNoMore)
{
    const auto amr = EncodeWAVEToAMR(speech::pcmBytes(speech::samples(0.2, 6)), 1, 16);
    ASSERT_TRUE(amr);
    for (size_t length = 0; length <= amr->size(); ++length) {
        // A copy of exactly `length` bytes: reading past it is reading freed memory.
        const std::string cut = amr->substr(0, length);
        const auto wav = DecodeAMRToWAVE(cut);
        // Only whole 32-byte frames after the magic count. For example, 70 bytes hold (70 − 6) /
        // 32 = 2 frames.
        const size_t whole = length < 6 ? 0 : (length - 6) / 32;
        if (whole == 0) {
            EXPECT_FALSE(wav) << length;
            continue;
        }
        ASSERT_TRUE(wav) << length;
        // Frames follow one another, so each scan finds the next header at once.
        EXPECT_EQ(le32(*wav, 44), whole * 320u) << length;
    }
}

TEST(AmrFormatTest, FrameSizesFollowTheBitRates)
{
    const size_t expected[] = {13, 14, 16, 18, 20, 21, 27, 32};
    for (uint8_t mode = 0; mode < 8; ++mode) {
        // The header byte is the mode shifted left by 3 with bit 0x04 set. Each size includes that
        // header byte.
        EXPECT_EQ(AmrFormat::frameSizeForHeader(uint8_t(mode << 3 | 0x04)), expected[mode]) << int(mode);
    }
    // 0x44 is mode 8, outside the eight speech modes, and has no frame size.
    EXPECT_EQ(AmrFormat::frameSizeForHeader(0x44), 0u);
}

}  // namespace
