#pragma once
// Speech-like sound for the voice tests and benchmarks: voiced syllables made
// by a glottal pulse train through three formant resonators (vowels a, e, i,
// o, u), fricative noise bursts and pauses between words. 8000 Hz mono
// 16-bit, the same every time for the same seed.
#include <cstdint>
#include <string>
#include <vector>

namespace speech {

std::vector<int16_t> samples(double seconds, uint32_t seed = 1);
// A RIFF WAVE file (44-byte header) of 8000 Hz mono 16-bit samples.
std::string wavFile(const std::vector<int16_t>& samples);
// The samples as little-endian bytes, without a header.
std::string pcmBytes(const std::vector<int16_t>& samples);

}  // namespace speech
