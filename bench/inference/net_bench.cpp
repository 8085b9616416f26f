// Speed of the network inference. Run on one core with
//   taskset -c 0 env OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 build/bench/inference/net_bench
// (BM_AcousticTwoVoices on two: taskset -c 0,1) and with the default threads without them. Goals:
// the acoustic network at 65% of the int8 limit on one core (counter limit_share), the int8
// matrix-matrix kernel at 70% of the measured int8 SIMD peak.
#include <benchmark/benchmark.h>
#include <cblas.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "inference/cpu-layers/FullyConnectedLayer.h"
#include "inference/cpu-layers/LstmLayer.h"
#include "inference/cpu-layers/kernels_int8_packed.h"
#include "inference/cpu-layers/kernels_elementwise.h"
#include "inference/cpu-layers/kernels_int8.h"
#include "inference/cpu-layers/lstm_kernels.h"
#include "inference/deepmodel.h"
#include "writers/byte_writer.h"
#include "writers/network_writer.h"

namespace {

using tts::tools::LstmWeights;
using tts::tools::NetworkWriter;

std::vector<float> randoms(size_t n, unsigned seed, float a = 0.05f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-a, a);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}

LstmWeights lstm(int in, int h, unsigned seed) {
    LstmWeights l;
    l.hidden = h;
    l.weights = randoms(static_cast<size_t>(in + h) * 4 * h, seed);
    l.bias = randoms(static_cast<size_t>(4) * h, seed + 1);
    return l;
}

constexpr int kQ = 1300;

// Duration: q -> FC 512 -> 2 LSTM 512 -> FC 6; acoustic: q + 11 -> FC 512 -> 3 LSTM 512 -> FC 48.
const std::vector<char>& modelData() {
    static const std::vector<char> bytes = [] {
        tts::tools::ByteWriter w;
        NetworkWriter dur(1);
        dur.input(kQ).fc(3, 512, randoms(kQ * 512, 1), randoms(512, 2));
        dur.lstm(lstm(512, 512, 3)).lstm(lstm(512, 512, 4)).fc(0, 6, randoms(512 * 6, 5), randoms(6, 6));
        dur.appendTo(w);
        NetworkWriter aco(1);
        aco.input(kQ + 11).fc(3, 512, randoms((kQ + 11) * 512, 7), randoms(512, 8));
        aco.lstm(lstm(512, 512, 9)).lstm(lstm(512, 512, 10)).lstm(lstm(512, 512, 11));
        aco.fc(0, 48, randoms(512 * 48, 12), randoms(48, 13));
        aco.appendTo(w);
        return w.take();
    }();
    return bytes;
}

// Question rows: about 5% ones, as the question sets give.
std::vector<float> questionRows(int rows, int width, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<float> v(static_cast<size_t>(rows) * width);
    for (float& x : v) x = (rng() % 20 == 0) ? 1.0f : 0.0f;
    return v;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Runs the blocks; returns the calling thread's processor time over them (on a shared machine the
// wall time also holds the other processes' turns on the core).
double runBlocks(benchmark::State& state, InferenceNet& net, int width, int blockRows) {
    DataDescriptor<float> in;
    in.allocate({1, blockRows, width});
    const std::vector<float> rows = questionRows(blockRows, width, 3);
    std::memcpy(in.storage, rows.data(), rows.size() * sizeof(float));
    net.resetLayers();
    const double cpu0 = threadCpuSeconds();
    for (auto _ : state) {
        DataDescriptor<float>* out = net.run(&in);
        benchmark::DoNotOptimize(out->data[0]);
    }
    const double cpu = threadCpuSeconds() - cpu0;
    net.outputs[0] = nullptr;
    return cpu;
}

#if defined(__x86_64__)
// The int8 SIMD peak without dot-product instructions: independent chains of the widening
// multiply-add pair (32 int8 products per instruction pair) on registers only; `inner` turns of
// kPeakChains pairs, each on its own operand so that no two pairs can be merged. BM_Int8Peak runs
// it; the network benchmarks time it around their own runs.
constexpr int kPeakChains = 6;
__attribute__((target("avx2"), noinline)) int int8PeakLoop(int inner) {
    __m256i a0 = _mm256_set1_epi8(3), a1 = _mm256_set1_epi8(5), a2 = _mm256_set1_epi8(7), a3 = _mm256_set1_epi8(9),
            a4 = _mm256_set1_epi8(11), a5 = _mm256_set1_epi8(13);
    const __m256i b = _mm256_set1_epi8(-2), ones = _mm256_set1_epi16(1);
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0;
    // Written out so that the compiler can neither merge pairs nor spill an accumulator.
    for (int i = 0; i < inner; ++i) {
        __m256i t0, t1;
        __asm__ volatile(
            "vpmaddubsw %[b], %[a0], %[t0]\n\t"
            "vpmaddubsw %[b], %[a1], %[t1]\n\t"
            "vpmaddwd %[o], %[t0], %[t0]\n\t"
            "vpmaddwd %[o], %[t1], %[t1]\n\t"
            "vpaddd %[t0], %[s0], %[s0]\n\t"
            "vpaddd %[t1], %[s1], %[s1]\n\t"
            "vpmaddubsw %[b], %[a2], %[t0]\n\t"
            "vpmaddubsw %[b], %[a3], %[t1]\n\t"
            "vpmaddwd %[o], %[t0], %[t0]\n\t"
            "vpmaddwd %[o], %[t1], %[t1]\n\t"
            "vpaddd %[t0], %[s2], %[s2]\n\t"
            "vpaddd %[t1], %[s3], %[s3]\n\t"
            "vpmaddubsw %[b], %[a4], %[t0]\n\t"
            "vpmaddubsw %[b], %[a5], %[t1]\n\t"
            "vpmaddwd %[o], %[t0], %[t0]\n\t"
            "vpmaddwd %[o], %[t1], %[t1]\n\t"
            "vpaddd %[t0], %[s4], %[s4]\n\t"
            "vpaddd %[t1], %[s5], %[s5]\n\t"
            : [s0] "+x"(s0), [s1] "+x"(s1), [s2] "+x"(s2), [s3] "+x"(s3), [s4] "+x"(s4), [s5] "+x"(s5),
              [a0] "+x"(a0), [a1] "+x"(a1), [a2] "+x"(a2), [a3] "+x"(a3), [a4] "+x"(a4), [a5] "+x"(a5),
              [t0] "=&x"(t0), [t1] "=&x"(t1)
            : [b] "x"(b), [o] "x"(ones));
    }
    const __m256i all = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(s0, s1), _mm256_add_epi32(s2, s3)),
                                         _mm256_add_epi32(s4, s5));
    return _mm256_extract_epi32(all, 0) + _mm256_extract_epi32(all, 7);
}

// The ceiling of a product of two signed 8-bit operands without dot-product instructions: AVX2's
// byte multiply-add takes one unsigned operand, so a signed pair needs a fourth instruction per 32
// products (a sign, or both operands widened to 16 bits: two multiply-adds of 16 and two additions).
// The 16-bit form on registers only, eight independent chains; BM_Int8SignedPeak runs it.
__attribute__((target("avx2"), noinline)) int int8SignedLoop(int inner) {
    const __m256i a0 = _mm256_set1_epi16(3), a1 = _mm256_set1_epi16(5), a2 = _mm256_set1_epi16(7),
                  a3 = _mm256_set1_epi16(9), b = _mm256_set1_epi16(-2);
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0;
    for (int i = 0; i < inner; ++i) {
        __m256i t0, t1, t2, t3;
        __asm__ volatile(
            "vpmaddwd %[b], %[a0], %[t0]\n\t"
            "vpmaddwd %[b], %[a1], %[t1]\n\t"
            "vpmaddwd %[b], %[a2], %[t2]\n\t"
            "vpmaddwd %[b], %[a3], %[t3]\n\t"
            "vpaddd %[t0], %[s0], %[s0]\n\t"
            "vpaddd %[t1], %[s1], %[s1]\n\t"
            "vpaddd %[t2], %[s2], %[s2]\n\t"
            "vpaddd %[t3], %[s3], %[s3]\n\t"
            "vpmaddwd %[b], %[a0], %[t0]\n\t"
            "vpmaddwd %[b], %[a1], %[t1]\n\t"
            "vpmaddwd %[b], %[a2], %[t2]\n\t"
            "vpmaddwd %[b], %[a3], %[t3]\n\t"
            "vpaddd %[t0], %[s4], %[s4]\n\t"
            "vpaddd %[t1], %[s5], %[s5]\n\t"
            "vpaddd %[t2], %[s4], %[s4]\n\t"
            "vpaddd %[t3], %[s5], %[s5]\n\t"
            : [s0] "+x"(s0), [s1] "+x"(s1), [s2] "+x"(s2), [s3] "+x"(s3), [s4] "+x"(s4), [s5] "+x"(s5),
              [t0] "=&x"(t0), [t1] "=&x"(t1), [t2] "=&x"(t2), [t3] "=&x"(t3)
            : [a0] "x"(a0), [a1] "x"(a1), [a2] "x"(a2), [a3] "x"(a3), [b] "x"(b));
    }
    const __m256i all = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(s0, s1), _mm256_add_epi32(s2, s3)),
                                         _mm256_add_epi32(s4, s5));
    return _mm256_extract_epi32(all, 0) + _mm256_extract_epi32(all, 7);
}

// GOP/s of int8PeakLoop, the best of `rounds` runs of about 0.25 ms; the first call takes 400
// rounds and every call returns the best figure of the process so far (the machine is shared: the
// best short run is the one least disturbed, and every figure of a run is set against the same one).
double measuredPeakGops(int rounds = 20) {
    if (!tts::kernels::hasAvx2()) return 0.0;
    static double bestSoFar = 0.0;
    if (bestSoFar == 0.0) rounds = 400;
    const int inner = 1 << 12;
    double best = bestSoFar;
    for (int round = 0; round < rounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        const int r = int8PeakLoop(inner);
        benchmark::DoNotOptimize(r);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (sec > 0) best = std::max(best, 2.0 * 32 * kPeakChains * inner / sec / 1e9);
    }
    bestSoFar = best;
    return best;
}
#else
double measuredPeakGops(int = 5) { return 0.0; }
#endif

// int8 operations (2 per multiply-add) of one acoustic frame: three LSTMs of 512 over [x, h] of 1024.
constexpr double kAcousticOpsPerFrame = 3.0 * 2.0 * 1024 * 2048;

// RTF and, against the int8 peak measured around the run, the share of the limit: the RTF the
// frame's int8 products would take at that peak divided by the measured RTF. Also the share of
// LSTM steps that took the block's input sums.
// RTF_cpu and limit_share_cpu are the same figures from the thread's processor time.
void acousticCounters(benchmark::State& state, InferenceNet& net, double peakBefore, double cpuSeconds) {
    const double frames = 32.0 * static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Seconds of computing per second of speech (a frame is 5 ms).
    state.counters["RTF"] = benchmark::Counter(frames * 0.005, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (frames > 0) state.counters["RTF_cpu"] = cpuSeconds / (frames * 0.005);
    const double peak = std::max(peakBefore, measuredPeakGops());
    state.counters["peak_GOP/s"] = peak;
    if (peak > 0) {
        const double limitSeconds = frames * kAcousticOpsPerFrame / (peak * 1e9);
        state.counters["limit_share"] = benchmark::Counter(limitSeconds, benchmark::Counter::kIsRate);
        if (cpuSeconds > 0) state.counters["limit_share_cpu"] = limitSeconds / cpuSeconds;
    }
    long block = 0, all = 0;
    for (Layer* l : net.layers)
        if (auto* lstm = dynamic_cast<LstmLayer*>(l)) {
            block += lstm->core.blockSteps;
            all += lstm->core.steps;
        }
    if (all > 0) state.counters["block_steps"] = static_cast<double>(block) / static_cast<double>(all);
}

void BM_AcousticBlock(benchmark::State& state) {
    static inference::DeepModel model(0, 1, 32, modelData().data(), static_cast<long>(modelData().size()), kQ, kQ + 11);
    if (!model.ok()) {
        state.SkipWithError("model did not load");
        return;
    }
    const double peak = measuredPeakGops();
    const double cpu = runBlocks(state, *model.getAcoNet(), kQ + 11, 32);
    acousticCounters(state, *model.getAcoNet(), peak, cpu);
}
BENCHMARK(BM_AcousticBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same network on the per-step road (every step's whole gate product against the gate-column
// codes, as the layers ran before the block road): the figure to compare with in the same run.
void BM_AcousticBlockPerStep(benchmark::State& state) {
    static inference::DeepModel model(0, 1, 32, modelData().data(), static_cast<long>(modelData().size()), kQ, kQ + 11);
    if (!model.ok()) {
        state.SkipWithError("model did not load");
        return;
    }
    for (Layer* l : model.getAcoNet()->layers)
        if (auto* lstm = dynamic_cast<LstmLayer*>(l)) lstm->core.packedX.clear();
    const double peak = measuredPeakGops();
    const double cpu = runBlocks(state, *model.getAcoNet(), kQ + 11, 32);
    acousticCounters(state, *model.getAcoNet(), peak, cpu);
}
BENCHMARK(BM_AcousticBlockPerStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two voices at once: each thread runs its own acoustic network (own layers, own weights) over
// `blocks` blocks; run pinned to two cores (taskset -c a,b). First one voice alone, then two side by
// side; the counters give each one's RTF and the slower voice's RTF against the one alone, from the
// wall time (slowdown) and from each thread's processor time (slowdown_cpu: what the two voices cost
// each other through the shared caches and memory, without other processes' turns on the cores).
struct Seconds {
    double wall = 0, cpu = 0;
    Seconds& operator+=(const Seconds& o) {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};

Seconds acousticSeconds(inference::DeepModel& model, int blocks) {
    InferenceNet& net = *model.getAcoNet();
    DataDescriptor<float> in;
    in.allocate({1, 32, kQ + 11});
    const std::vector<float> rows = questionRows(32, kQ + 11, 3);
    std::memcpy(in.storage, rows.data(), rows.size() * sizeof(float));
    net.resetLayers();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = threadCpuSeconds();
    for (int b = 0; b < blocks; ++b) {
        DataDescriptor<float>* out = net.run(&in);
        benchmark::DoNotOptimize(out->data[0]);
    }
    net.outputs[0] = nullptr;
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), threadCpuSeconds() - cpu0};
}

void BM_AcousticTwoVoices(benchmark::State& state) {
    static inference::DeepModel a(0, 1, 32, modelData().data(), static_cast<long>(modelData().size()), kQ, kQ + 11);
    static inference::DeepModel b(0, 1, 32, modelData().data(), static_cast<long>(modelData().size()), kQ, kQ + 11);
    if (!a.ok() || !b.ok()) {
        state.SkipWithError("model did not load");
        return;
    }
    const int blocks = 100;
    const double speech = blocks * 32 * 0.005;
    Seconds alone, first, second;
    for (auto _ : state) {
        alone += acousticSeconds(a, blocks);
        Seconds sb;
        std::thread other([&] { sb = acousticSeconds(b, blocks); });
        first += acousticSeconds(a, blocks);
        other.join();
        second += sb;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["RTF_alone"] = alone.wall / n / speech;
    state.counters["RTF_voice1"] = first.wall / n / speech;
    state.counters["RTF_voice2"] = second.wall / n / speech;
    state.counters["slowdown"] = std::max(first.wall, second.wall) / alone.wall;
    if (alone.cpu > 0) state.counters["slowdown_cpu"] = std::max(first.cpu, second.cpu) / alone.cpu;
}
BENCHMARK(BM_AcousticTwoVoices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The int8 matrix-matrix kernel on the shape of an LSTM 512's input half over a block (32 frames of
// 512 codes times 2048 gate columns; the codes are 8-bit, the wide form holds the weights in 16 bits),
// against the peak and against OpenBLAS sgemm on the same shape
// (float operands, same M, N, K) in the same run.
void BM_Int8Gemm(benchmark::State& state) {
    const int M = static_cast<int>(state.range(0)), K = 512, G = 2048;
    std::mt19937 rng(5);
    std::vector<int8_t> w(static_cast<size_t>(G) * K), x(static_cast<size_t>(M) * K);
    for (auto& v : w) v = static_cast<int8_t>(static_cast<int>(rng() % 255) - 127);
    for (auto& v : x) v = static_cast<int8_t>(static_cast<int>(rng() % 255) - 127);
    const int form = static_cast<int>(state.range(1));
    tts::kernels::PackedI8 p;
    p.pack(w.data(), K, G, K, form != 0);
    std::vector<int32_t> acc(static_cast<size_t>(M) * G);
    std::vector<int16_t> xw(x.size());
    const double peak = measuredPeakGops();
    for (auto _ : state) {
        if (form == 2) {
            tts::kernels::widenCodes(x.data(), M * K, xw.data());
            tts::kernels::gemmI16(p, xw.data(), K, M, acc.data(), G);
        } else {
            tts::kernels::gemmI8(p, x.data(), K, M, acc.data(), G);
        }
        benchmark::DoNotOptimize(acc[0]);
    }
    const double ops = 2.0 * M * K * G * static_cast<double>(state.iterations());
    state.counters["GOP/s"] = benchmark::Counter(ops / 1e9, benchmark::Counter::kIsRate);
    const double peakNow = std::max(peak, measuredPeakGops());
    if (peakNow > 0) state.counters["peak_share"] = benchmark::Counter(ops / 1e9 / peakNow, benchmark::Counter::kIsRate);
    // The same shape in float through OpenBLAS.
    const std::vector<float> a = randoms(static_cast<size_t>(M) * K, 51, 1.0f), b = randoms(static_cast<size_t>(K) * G, 52);
    std::vector<float> c(static_cast<size_t>(M) * G);
    const int reps = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, M, G, K, 1.0f, a.data(), K, b.data(), G, 0.0f, c.data(), G);
        benchmark::DoNotOptimize(c[0]);
    }
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double sgemmGflops = 2.0 * M * K * G * reps / sec / 1e9;
    state.counters["sgemm_GFLOP/s"] = sgemmGflops;
    state.counters["vs_sgemm"] = benchmark::Counter(ops / 1e9 / sgemmGflops, benchmark::Counter::kIsRate);
}
// Args: rows, weight form: 0 narrow, 1 wide with 8-bit rows, 2 wide with the rows widened once per
// block (the form the LSTM layers use; the widening is timed with the product).
BENCHMARK(BM_Int8Gemm)->Args({32, 2})->Args({32, 1})->Args({32, 0})->UseRealTime();

// The recurrent half of an LSTM 512 step: 512 codes times 2048 gate columns (1 MB of weights, more
// than the second-level cache) with the gates formed in the output loop; Arg(3) runs three such
// blocks in turn.
void BM_Int8Recurrent(benchmark::State& state) {
    const int K = 512, G = 2048, layers = static_cast<int>(state.range(0));
    std::mt19937 rng(6);
    std::vector<tts::kernels::PackedI8> p(static_cast<size_t>(layers));
    std::vector<int8_t> w(static_cast<size_t>(G) * K), x(K);
    for (auto& q : p) {
        for (auto& v : w) v = static_cast<int8_t>(static_cast<int>(rng() % 255) - 127);
        q.pack(w.data(), K, G, K);
    }
    for (auto& v : x) v = static_cast<int8_t>(static_cast<int>(rng() % 255) - 127);
    std::vector<float> scales(G, 0.01f), bias(G, 0.5f), gates(G);
    std::vector<int32_t> add(G, 3);
    for (auto _ : state) {
        for (const auto& q : p) tts::kernels::gemvI8Gates(q, x.data(), add.data(), 0.02f, scales.data(), bias.data(), gates.data());
        benchmark::DoNotOptimize(gates[0]);
    }
    state.counters["GOP/s"] =
        benchmark::Counter(2.0 * K * G * layers * static_cast<double>(state.iterations()) / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Int8Recurrent)->Arg(1)->Arg(3)->UseRealTime();

void BM_DurationBlock(benchmark::State& state) {
    static inference::DeepModel model(0, 1, 32, modelData().data(), static_cast<long>(modelData().size()), kQ, kQ + 11);
    if (!model.ok()) {
        state.SkipWithError("model did not load");
        return;
    }
    runBlocks(state, *model.getDurNet(), kQ, 16);
    state.counters["phones/s"] = benchmark::Counter(16.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DurationBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The acoustic network with its three LSTMs as one multi-LSTM stack (one worker thread each, polling
// every 1 ms for the previous worker's frames).
void BM_AcousticBlockMultiLstm(benchmark::State& state) {
    static const std::vector<char> bytes = [] {
        tts::tools::ByteWriter w;
        NetworkWriter aco(1);
        aco.input(kQ + 11).fc(3, 512, randoms((kQ + 11) * 512, 7), randoms(512, 8));
        aco.multiLstm({lstm(512, 512, 9), lstm(512, 512, 10), lstm(512, 512, 11)});
        aco.fc(0, 48, randoms(512 * 48, 12), randoms(48, 13));
        aco.appendTo(w);
        return w.take();
    }();
    InferenceNet net;
    tts::Cursor c(bytes.data(), bytes.size());
    if (!net.initNetFromBuf(0, 1, 32, c)) {
        state.SkipWithError("network did not load");
        return;
    }
    runBlocks(state, net, kQ + 11, 32);
    const double frames = 32.0 * static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["RTF"] = benchmark::Counter(frames * 0.005, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AcousticBlockMultiLstm)->Unit(benchmark::kMillisecond)->UseRealTime();

// One LSTM 512 step's gate product: K = 1024 codes times G = 2048 columns (2 ops per multiply-add).
void BM_Int8GateProduct(benchmark::State& state) {
    const int K = 1024, G = 2048;
    LstmWeights l = lstm(512, 512, 21);
    DataDescriptor<float> w;
    w.allocate({K, G});
    std::memcpy(w.data, l.weights.data(), l.weights.size() * sizeof(float));
    std::vector<int8_t> codes, inputC(K);
    std::vector<float> scales, x = randoms(K, 22, 1.0f), gates(G);
    genWeightsC(codes, scales, w);
    for (auto _ : state) {
        lstm_gate_product(x.data(), gates.data(), 1, G, K, 0, codes.data(), scales.data(), l.bias.data(), inputC.data());
        benchmark::DoNotOptimize(gates[0]);
    }
    state.counters["GOP/s"] = benchmark::Counter(2.0 * K * G * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Int8GateProduct)->UseRealTime();

// The int8 dot product alone with the weights kept in the first-level cache (K = 1024, 8 columns).
void BM_Int8DotL1(benchmark::State& state) {
    const int K = 1024, G = 8;
    std::vector<int8_t> x(K, 3), w(static_cast<size_t>(K) * G, -5);
    int32_t acc[8];
    for (auto _ : state) {
        tts::kernels::dotColumnsI8(x.data(), w.data(), K, G, acc);
        benchmark::DoNotOptimize(acc[0]);
    }
    state.counters["GOP/s"] = benchmark::Counter(2.0 * K * G * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Int8DotL1)->UseRealTime();

#if defined(__x86_64__)
void BM_Int8Peak(benchmark::State& state) {
    if (!tts::kernels::hasAvx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const int inner = 4096;
    for (auto _ : state) {
        const int r = int8PeakLoop(inner);
        benchmark::DoNotOptimize(r);
    }
    state.counters["GOP/s"] =
        benchmark::Counter(2.0 * 32 * kPeakChains * inner * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Int8Peak)->UseRealTime();

// The signed ceiling (int8SignedLoop: 8 x 16 products per turn) and its share of the peak measured
// around it.
void BM_Int8SignedPeak(benchmark::State& state) {
    if (!tts::kernels::hasAvx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const double peak = measuredPeakGops();
    const int inner = 4096;
    for (auto _ : state) {
        const int r = int8SignedLoop(inner);
        benchmark::DoNotOptimize(r);
    }
    const double ops = 2.0 * 8 * 16 * inner * static_cast<double>(state.iterations());
    state.counters["GOP/s"] = benchmark::Counter(ops / 1e9, benchmark::Counter::kIsRate);
    const double peakNow = std::max(peak, measuredPeakGops());
    if (peakNow > 0) state.counters["peak_share"] = benchmark::Counter(ops / 1e9 / peakNow, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Int8SignedPeak)->UseRealTime();
#endif

// The acoustic network's first layer over one block: 32 rows of 1311 -> 512.
void BM_FcLayer(benchmark::State& state) {
    const int M = 32, K = kQ + 11, N = 512;
    FullyConnectedLayer l(K, N);
    const std::vector<float> w = randoms(static_cast<size_t>(K) * N, 31);
    std::memcpy(l.weights.data, w.data(), w.size() * sizeof(float));
    DataDescriptor<float> in, out;
    in.allocate({1, M, K});
    out.allocate({1, M, N});
    const std::vector<float> x = randoms(static_cast<size_t>(M) * K, 32, 1.0f);
    std::memcpy(in.data, x.data(), x.size() * sizeof(float));
    for (auto _ : state) {
        l.ForwardInference(&in, &out);
        benchmark::DoNotOptimize(out.data[0]);
    }
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * M * K * N * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FcLayer)->UseRealTime();

void BM_BareSgemm(benchmark::State& state) {
    const int M = 32, K = kQ + 11, N = 512;
    const std::vector<float> a = randoms(static_cast<size_t>(M) * K, 32, 1.0f), b = randoms(static_cast<size_t>(K) * N, 31);
    std::vector<float> c(static_cast<size_t>(M) * N);
    for (auto _ : state) {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, M, N, K, 1.0f, a.data(), K, b.data(), N, 1.0f, c.data(), N);
        benchmark::DoNotOptimize(c[0]);
    }
    state.counters["GFLOP/s"] = benchmark::Counter(2.0 * M * K * N * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareSgemm)->UseRealTime();

// tanh over one LSTM step's vector (n = h) on the calling thread and on a team of 4.
void BM_TanhCallingThread(benchmark::State& state) {
    std::vector<float> x = randoms(state.range(0), 41, 3.0f);
    for (auto _ : state) {
        activation(x.data(), static_cast<int>(x.size()));
        benchmark::DoNotOptimize(x[0]);
    }
}
BENCHMARK(BM_TanhCallingThread)->Arg(512)->Arg(4096)->Arg(65536)->Arg(1 << 20)->UseRealTime();

// The LSTM cell's tangent (double precision, four lanes) over the same vectors.
void BM_TanhCell(benchmark::State& state) {
    std::vector<float> x = randoms(state.range(0), 41, 3.0f);
    for (auto _ : state) {
        tts::kernels::tanhRange(x.data(), static_cast<int>(x.size()));
        benchmark::DoNotOptimize(x[0]);
    }
    state.counters["ns/value"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(x.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TanhCell)->Arg(512)->UseRealTime();

void BM_TanhTeam(benchmark::State& state) {
    std::vector<float> x = randoms(state.range(0), 41, 3.0f);
    for (auto _ : state) {
        tts::kernels::team::activation(x.data(), static_cast<int>(x.size()));
        benchmark::DoNotOptimize(x[0]);
    }
}
BENCHMARK(BM_TanhTeam)->Arg(512)->Arg(4096)->Arg(65536)->Arg(1 << 20)->UseRealTime();

void BM_AddConstTeam(benchmark::State& state) {
    std::vector<float> x = randoms(state.range(0), 41);
    for (auto _ : state) {
        tts::kernels::team::MatAddConst(x.data(), 1.0f, static_cast<int>(x.size()));
        benchmark::DoNotOptimize(x[0]);
    }
}
BENCHMARK(BM_AddConstTeam)->Arg(512)->Arg(65536)->UseRealTime();

void BM_AddConstCallingThread(benchmark::State& state) {
    std::vector<float> x = randoms(state.range(0), 41);
    for (auto _ : state) {
        MatAddConst(x.data(), 1.0f, static_cast<int>(x.size()));
        benchmark::DoNotOptimize(x[0]);
    }
}
BENCHMARK(BM_AddConstCallingThread)->Arg(512)->Arg(65536)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
