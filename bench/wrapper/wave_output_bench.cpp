// Float-to-PCM conversion of one second of 16 kHz speech, direct and with echo taps. Goal: far below a
// millisecond per second of speech, so that HMM chunk output never shows against synthesis.
#include "wrapper/wave_output.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void convert(benchmark::State& state, const std::vector<int>& delays, const std::vector<float>& gains, int maxDelay) {
    std::vector<float> wav(32000);
    for (size_t i = 0; i < wav.size(); ++i) wav[i] = 20000.0f * std::sin(0.01f * static_cast<float>(i));
    std::vector<char> out(2 * 16000);
    for (auto _ : state) {
        tts::copyWav(wav.data(), 16000, out.data(), 16000, 1.3f, maxDelay, delays, gains);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 16000);
}

void BM_CopyWavDirect(benchmark::State& state) { convert(state, {0}, {1.0f}, 0); }
void BM_CopyWavThreeTaps(benchmark::State& state) {
    convert(state, {0, 1600, 8000}, {0.8f, 0.4f, 0.2f}, 8000);
}

BENCHMARK(BM_CopyWavDirect);
BENCHMARK(BM_CopyWavThreeTaps);

}  // namespace

BENCHMARK_MAIN();
