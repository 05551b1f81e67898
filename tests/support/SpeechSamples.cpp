/*
 * Synthesizes speech-like PCM that depends only on the seed. samples() alternates word pauses,
 * optional fricative noise bursts and voiced vowels, then scales the mix to 16-bit; each vowel is
 * a glottal pulse train through three resonators tuned to one formant row. pcmBytes() writes those
 * samples as little-endian bytes, and wavFile() puts a 44-byte PCM WAVE header in front of them.
 */
#include "support/SpeechSamples.h"

#include <algorithm>
#include <cmath>

namespace speech {

namespace {

constexpr double kRate = 8000;
constexpr double kPi = 3.14159265358979323846;

class Random {
public:
    // Each uniform() call steps a 32-bit linear congruential state, which wraps mod 2^32, and
    // keeps its top 24 bits. Results therefore lie in [0, 1), the largest being (2^24-1)/2^24.
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double uniform()  // 0 to 1
    {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24);
    }
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint32_t state_;
};

// A two-pole resonator at `frequency` with `bandwidth`, unity gain at DC.
class Resonator {
public:
    // The poles sit at radius exp(-pi*bandwidth/8000) and angle 2*pi*frequency/8000, and gain = 1
    // - b1 - b2 makes the DC gain exactly 1. For example, bandwidth 600 gives r ≈ 0.79.
    void tune(double frequency, double bandwidth)
    {
        const double r = std::exp(-kPi * bandwidth / kRate);
        b1_ = 2 * r * std::cos(2 * kPi * frequency / kRate);
        b2_ = -r * r;
        gain_ = 1 - b1_ - b2_;
    }
    double step(double x)
    {
        const double y = gain_ * x + b1_ * y1_ + b2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b1_ = 0, b2_ = 0, gain_ = 1, y1_ = 0, y2_ = 0;
};

struct Vowel {
    double f1, f2, f3;
};
constexpr Vowel kVowels[] = {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 2900}, {570, 840, 2410}, {300, 870, 2240}};

}  // namespace

std::vector<int16_t> samples(double seconds, uint32_t seed)
{
    const auto total = size_t(seconds * kRate);
    std::vector<double> out;
    out.reserve(total);
    Random random(seed);
    Resonator r1, r2, r3;
    double phase = 0;
    int syllablesLeft = 0;
    // Every inner loop also checks total, so exactly seconds*8000 samples come out; 0.5 s gives
    // 4000. A pause runs at each word start, so the output always begins silent.
    while (out.size() < total) {
        if (syllablesLeft == 0) {
            // A pause between words.
            const auto pause = size_t(random.between(0.06, 0.25) * kRate);
            for (size_t i = 0; i < pause && out.size() < total; ++i) out.push_back(0);
            syllablesLeft = 2 + int(random.uniform() * 3);
        }
        --syllablesLeft;
        if (random.uniform() < 0.4) {
            // A fricative: noise through one high resonator.
            Resonator hiss;
            hiss.tune(random.between(2500, 3500), 600);
            const auto n = size_t(random.between(0.03, 0.07) * kRate);
            for (size_t i = 0; i < n && out.size() < total; ++i) {
                out.push_back(0.25 * hiss.step(random.between(-1, 1)) * std::sin(kPi * double(i) / double(n)));
            }
        }
        const Vowel v = kVowels[size_t(random.uniform() * 5) % 5];
        r1.tune(v.f1, 60);
        r2.tune(v.f2, 90);
        r3.tune(v.f3, 120);
        const double f0 = random.between(110, 200);
        const double glide = random.between(-0.2, 0.2);
        const auto n = size_t(random.between(0.12, 0.26) * kRate);
        for (size_t i = 0; i < n && out.size() < total; ++i) {
            const double t = double(i) / double(n);
            // Phase carries across syllables and wraps to [0, 1). Glide bends the pitch by up to
            // ±20% over the syllable.
            phase += f0 * (1 + glide * t) / kRate;
            phase -= std::floor(phase);
            // Glottal pulse: a rounded rise and a sharp close.
            const double pulse = phase < 0.6 ? 0.5 * (1 - std::cos(kPi * phase / 0.6)) : std::cos(kPi * (phase - 0.6) / 0.8);
            // The envelope rises over the first 15% and falls over the last 25%. Subtracting 0.5
            // centres the pulse, which runs from 0 to 1 and back.
            const double envelope = std::min({1.0, t / 0.15, (1 - t) / 0.25});
            const double x = (pulse - 0.5) * envelope;
            out.push_back(r1.step(x) + 0.6 * r2.step(x) + 0.3 * r3.step(x));
        }
    }
    // Starting at 1e-9 avoids dividing by zero when the whole output is silence. The loudest
    // sample maps to ±16000.
    double peak = 1e-9;
    for (double s : out) peak = std::max(peak, std::abs(s));
    std::vector<int16_t> pcm(out.size());
    for (size_t i = 0; i < out.size(); ++i) pcm[i] = int16_t(std::lround(out[i] / peak * 16000));
    return pcm;
}

std::string pcmBytes(const std::vector<int16_t>& samples)
{
    std::string bytes(samples.size() * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        // Casting to uint16_t keeps the two's-complement bits, so -2 is written as the bytes 0xFE,
        // 0xFF.
        const auto v = uint16_t(samples[i]);
        bytes[2 * i] = char(v & 0xFF);
        bytes[2 * i + 1] = char(v >> 8);
    }
    return bytes;
}

std::string wavFile(const std::vector<int16_t>& samples)
{
    auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [](std::string& s, uint16_t v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char(v >> 8));
    };
    const auto dataSize = uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 36 plus the data. The fmt chunk then
    // gives PCM, 1 channel, 8000 Hz, 16000 bytes/s (8000 × 2), 2-byte frames and 16 bits.
    put32(out, 36 + dataSize);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, 8000);
    put32(out, 16000);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataSize);
    return out + pcmBytes(samples);
}

}  // namespace speech
