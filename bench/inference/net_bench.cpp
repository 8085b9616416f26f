// Speed of the network inference. Run on one core with
//   taskset -c 0 env OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 build/bench/inference/net_bench
// and with the default threads without them. Goals: acoustic real-time factor below 0.02 on one core
// (5 ms of speech per frame), the int8 gate product at half the int8 SIMD peak or better.
#include <benchmark/benchmark.h>
#include <cblas.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>
#include <random>
#include <vector>

#include "inference/cpu-layers/FullyConnectedLayer.h"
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

void runBlocks(benchmark::State& state, InferenceNet& net, int width, int blockRows) {
    DataDescriptor<float> in;
    in.allocate({1, blockRows, width});
    const std::vector<float> rows = questionRows(blockRows, width, 3);
    std::memcpy(in.storage, rows.data(), rows.size() * sizeof(float));
    net.resetLayers();
    for (auto _ : state) {
        DataDescriptor<float>* out = net.run(&in);
        benchmark::DoNotOptimize(out->data[0]);
    }
    net.outputs[0] = nullptr;
}

void BM_AcousticBlock(benchmark::State& state) {
    static inference::DeepModel model(0, 1, 32, modelData().data(), static_cast<long>(modelData().size()), kQ, kQ + 11);
    if (!model.ok()) {
        state.SkipWithError("model did not load");
        return;
    }
    runBlocks(state, *model.getAcoNet(), kQ + 11, 32);
    const double frames = 32.0 * static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // Seconds of computing per second of speech (a frame is 5 ms).
    state.counters["RTF"] = benchmark::Counter(frames * 0.005, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AcousticBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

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
// The int8 SIMD peak without dot-product instructions: independent chains of the widening
// multiply-add pair (32 int8 products per instruction pair) on registers only.
__attribute__((target("avx2"))) void BM_Int8Peak(benchmark::State& state) {
    if (!tts::kernels::hasAvx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    const int inner = 4096;
    __m256i a = _mm256_set1_epi8(3), b = _mm256_set1_epi8(-2), ones = _mm256_set1_epi16(1);
    __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    for (auto _ : state) {
        for (int i = 0; i < inner; ++i) {
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_maddubs_epi16(a, b), ones));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_maddubs_epi16(b, a), ones));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_maddubs_epi16(a, a), ones));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_maddubs_epi16(b, b), ones));
            s4 = _mm256_add_epi32(s4, _mm256_madd_epi16(_mm256_maddubs_epi16(a, b), ones));
            s5 = _mm256_add_epi32(s5, _mm256_madd_epi16(_mm256_maddubs_epi16(b, a), ones));
            s6 = _mm256_add_epi32(s6, _mm256_madd_epi16(_mm256_maddubs_epi16(a, a), ones));
            s7 = _mm256_add_epi32(s7, _mm256_madd_epi16(_mm256_maddubs_epi16(b, b), ones));
            __asm__ volatile("" : "+x"(a), "+x"(b));
        }
        benchmark::DoNotOptimize(s0);
        benchmark::DoNotOptimize(s1);
        benchmark::DoNotOptimize(s2);
        benchmark::DoNotOptimize(s3);
        benchmark::DoNotOptimize(s4);
        benchmark::DoNotOptimize(s5);
        benchmark::DoNotOptimize(s6);
        benchmark::DoNotOptimize(s7);
    }
    state.counters["GOP/s"] =
        benchmark::Counter(2.0 * 32 * 8 * inner * state.iterations() / 1e9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Int8Peak)->UseRealTime();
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
