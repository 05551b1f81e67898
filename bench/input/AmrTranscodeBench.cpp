// Speed of the voice codec: one minute of speech, WAV → AMR → WAV, through
// our functions and, as the baseline, through bare opencore-amr calls on the
// same samples (the same encoder and decoder settings, the same output
// buffers, no container handling). Ours should run at 0.9 × the bare rate
// or better: the rate counter is minutes of speech per second.
#include "input/voice/AmrCodec.h"
#include "support/SpeechSamples.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<int16_t>& minuteOfSpeech()
{
    static const std::vector<int16_t> samples = speech::samples(60.0, 11);
    return samples;
}

const std::string& minuteWav()
{
    static const std::string wav = speech::wavFile(minuteOfSpeech());
    return wav;
}

void BM_BareOpencoreWavToAmrToWav(benchmark::State& state)
{
    const auto& samples = minuteOfSpeech();
    for (auto _ : state) {
        std::string amr("#!AMR\n");
        amr.reserve(6 + samples.size() / 160 * 32);
        void* encoder = Encoder_Interface_init(0);
        unsigned char frame[64];
        for (size_t at = 0; at + 160 <= samples.size(); at += 160) {
            const int n = Encoder_Interface_Encode(encoder, MR122, samples.data() + at, frame, 0);
            amr.append(reinterpret_cast<char*>(frame), size_t(n));
        }
        Encoder_Interface_exit(encoder);

        std::string wav(48, '\0');
        wav.reserve(48 + (amr.size() - 6) / 32 * 320);
        void* decoder = Decoder_Interface_init();
        short out[160];
        for (size_t at = 6; at + 32 <= amr.size(); at += 32) {
            Decoder_Interface_Decode(decoder, reinterpret_cast<const unsigned char*>(amr.data() + at), out, 0);
            wav.append(reinterpret_cast<const char*>(out), sizeof(out));
        }
        Decoder_Interface_exit(decoder);
        benchmark::DoNotOptimize(wav.data());
    }
    state.counters["speech_minutes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OursWavToAmrToWav(benchmark::State& state)
{
    const std::string& input = minuteWav();
    for (auto _ : state) {
        const auto amr = EncodeWAVEToAMR(input, 1, 16);
        const auto wav = DecodeAMRToWAVE(*amr);
        benchmark::DoNotOptimize(wav->data());
    }
    state.counters["speech_minutes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_BareOpencoreWavToAmrToWav)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_OursWavToAmrToWav)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
