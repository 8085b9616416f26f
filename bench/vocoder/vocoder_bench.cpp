// Speed of the streaming vocoder: real-time factor of push_and_get over one minute of speech-like frames
// (with two workers and with one, optionally pinned to one core), latency from the first push to the
// first sample, and the time of one pulse against the FFTs it needs.
//
// Goals: real-time factor below 0.01; a pulse within 2x the cost of its two transforms.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "vocoder/pipevocoder_wrapper.h"
#include "vocoder/real_fft.h"
#include "vocoder/synthesis_realtime.h"

namespace {

constexpr int kDim = 48;

// Voiced runs of about 150 ms with a falling-rising F0 between 90 and 220 Hz, short unvoiced gaps, an
// order-40 mel-cepstrum that moves slowly.
std::vector<float> speechFrames(int count) {
    std::vector<float> f(static_cast<size_t>(count) * kDim, 0.0f);
    for (int k = 0; k < count; ++k) {
        float* p = f.data() + static_cast<size_t>(k) * kDim;
        const bool voiced = (k % 36) < 30;
        const float hz = 150.0f + 60.0f * std::sin(0.013f * k) + 10.0f * std::sin(0.2f * k);
        p[0] = voiced ? 0.95f : 0.05f;
        p[1] = std::log(hz);
        p[2] = 0.0f;
        p[3] = 0.0f;
        p[4] = -0.02f;
        p[5] = -0.04f;
        p[6] = -0.06f;
        p[7] = 5.0f + 0.5f * std::sin(0.07f * k);
        for (int i = 1; i <= 40; ++i) p[7 + i] = 0.4f * std::cos(0.05f * k + 0.7f * i) / static_cast<float>(i);
    }
    return f;
}

void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void unpin() {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < CPU_SETSIZE; ++i) CPU_SET(i, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Arguments: worker count, pinned (1) or not (0).
void BM_StreamOneMinute(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    if (state.range(1)) pinToOneCore();
    const int frames = 12000;  // 60 s of 5 ms frames
    const auto data = speechFrames(frames);
    pipevocoder pv;
    if (!pv.init(32, workers, kDim)) {
        state.SkipWithError("vocoder threads could not start");
        return;
    }
    std::vector<short> pcm;
    double seconds = 0;
    size_t samples = 0;
    for (auto _ : state) {
        pv.reset(1.0f, 1.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);
        samples = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < frames; s += 32) {
            const int n = std::min(32, frames - s);
            pv.push_and_get(data.data() + static_cast<size_t>(s) * kDim, n, pcm, s + n >= frames, true);
            samples += pcm.size();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    pv.clear();
    if (state.range(1)) unpin();
    state.counters["RTF"] = seconds / state.iterations() / (samples / 16000.0);
    state.counters["audio_s"] = samples / 16000.0;
}
BENCHMARK(BM_StreamOneMinute)->Args({2, 0})->Args({1, 0})->Args({2, 1})->Args({1, 1})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FirstSampleLatency(benchmark::State& state) {
    const auto data = speechFrames(256);
    pipevocoder pv;
    if (!pv.init(32, 2, kDim)) {
        state.SkipWithError("vocoder threads could not start");
        return;
    }
    std::vector<short> pcm;
    for (auto _ : state) {
        pv.reset(1.0f, 1.0f, 1.0f, false, 0, nullptr, nullptr, nullptr);
        int s = 0;
        do {
            pv.push_and_get(data.data() + static_cast<size_t>(s) * kDim, 32, pcm, false, true);
            s += 32;
        } while (pcm.empty() && s + 32 <= 256);
        benchmark::DoNotOptimize(pcm.data());
        state.PauseTiming();
        pv.push_and_get(nullptr, 0, pcm, true, true);
        state.ResumeTiming();
    }
    pv.clear();
}
BENCHMARK(BM_FirstSampleLatency)->Unit(benchmark::kMicrosecond);

// One pulse of N points against its two transforms of N points measured alone.
void BM_PulseAgainstItsFfts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    WorldSynthesizer synth;
    InitializeSynthesizer(16000, 5.0f, n, 64, 100, &synth);
    std::vector<std::vector<float>> sp(2, std::vector<float>(513)), ap(2, std::vector<float>(1024, 0.1f));
    for (int i = 0; i < 2; ++i) {
        sp[i][0] = 5.0f;
        for (int k = 1; k < 60; ++k) sp[i][k] = 0.3f * std::pow(0.9f, float(k)) * (i ? 1.0f : -1.0f);
    }
    float* spp[2] = {sp[0].data(), sp[1].data()};
    float* app[2] = {ap[0].data(), ap[1].data()};
    const voc::PulseFrames at = voc::pulseFrames(0.0025f, 0.005f, 2);
    voc::RealFft fft(n);
    std::vector<float> x(static_cast<size_t>(n), 0.5f), y(static_cast<size_t>(n));
    // Cost of the two transforms alone, taken once before the timed loop.
    const int reps = 2000;
    const auto f0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) {
        fft.forward(x.data(), y.data());
        fft.inverse(y.data(), x.data());
        x[0] = 0.5f;
        benchmark::DoNotOptimize(x.data());
    }
    const double fftNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - f0).count() / reps;
    for (auto _ : state) {
        voc::renderPulse(1.0f, n / 4 + 60, spp, app, at, 3, &synth);
        benchmark::DoNotOptimize(synth.impulse_response.data());
    }
    state.counters["fft_pair_ns"] = fftNs;
    DestroySynthesizer(&synth);
    state.SetLabel("time per pulse; fft_pair_ns: its two transforms alone");
}
BENCHMARK(BM_PulseAgainstItsFfts)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
