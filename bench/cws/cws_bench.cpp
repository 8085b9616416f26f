// Word segmentation throughput on a model of realistic size (V 6,000, C 64, H 128, D 66), and one GRU
// step against the matrix-vector product that bounds it from below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "front/cws/rnn_cws.h"
#include "front/utils/tiny_utf8.h"
#include "writers/cws_block_writer.h"

namespace {

constexpr int kV = 6000, kC = 64, kH = 128, kD = 66;

// Writes a code point as three UTF-8 bytes, which is right only from U+0800 to U+FFFF. U+4E00
// gives E4 B8 80: 4 goes into the lead byte, then 0x38 and 0 into the two that follow.
std::string ideograph(uint32_t cp) {
    std::string s;
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

struct Fixture {
    // Declared before the model and so destroyed after it: the cursor the model is built from
    // points into this buffer.
    std::vector<char> bytes;
    std::unique_ptr<rnn_cws::cws_model> model;
    std::string text;

    Fixture() {
        // The fixed seed gives the same weights, lexicon and text on every run. All draws share
        // this generator, so adding or moving one changes everything drawn after it.
        std::mt19937 rng(1);
        std::normal_distribution<float> n(0.f, 0.1f);
        tts::tools::CwsBlock b;
        b.vocabRows = kV;
        b.embeddingSize = kC;
        b.classes = kD;
        b.hidden = kH;
        b.codes.resize(static_cast<size_t>(kV) * kC);
        for (auto& c : b.codes) c = static_cast<uint8_t>(rng() & 0xff);
        b.scale.assign(kC, 0.01f);
        b.offset.assign(kC, -1.28f);
        for (int i = 0; i < 2 * kH * kD; ++i) b.outputWeights.push_back(n(rng));
        b.outputBias.assign(kD, 0.f);
        for (auto* cell : {&b.forwardCell, &b.backwardCell}) {
            tts::tools::GruCellFloats g(kH, kC);
            for (float& v : g.values) v = n(rng);
            *cell = g.values;
        }
        // Ids 0 and 1 get no character. The text below can still draw U+4E00 and U+4E01, so it may
        // hold characters the vocabulary lacks.
        for (int i = 2; i < kV; ++i) b.vocab.push_back({ideograph(0x4E00 + static_cast<uint32_t>(i)), i});
        for (int i = 0; i < 20000; ++i) {
            const uint32_t a = 0x4E00 + rng() % 3000, c = 0x4E00 + rng() % 3000;
            b.lexicon.push_back({ideograph(a) + ideograph(c), 2, static_cast<uint8_t>(rng() % 64)});
        }
        // The sort must come first, since unique drops only equal neighbours. Random pairs can
        // repeat, so fewer than 20,000 words may remain.
        std::sort(b.lexicon.begin(), b.lexicon.end(), [](auto& x, auto& y) { return x.word < y.word; });
        b.lexicon.erase(std::unique(b.lexicon.begin(), b.lexicon.end(), [](auto& x, auto& y) { return x.word == y.word; }),
                        b.lexicon.end());
        tts::tools::ByteWriter w;
        tts::tools::writeCwsBlock(w, b);
        bytes = w.take();
        tts::Cursor cur(bytes.data(), bytes.size());
        model = std::make_unique<rnn_cws::cws_model>(cur);
        while (text.size() < 100 * 1024) {
            // The bound is drawn again at each pass, so a clause has 12 to 31 ideographs; a comma
            // follows two times in three, otherwise a full stop.
            for (int k = 0; k < 12 + static_cast<int>(rng() % 20); ++k) text += ideograph(0x4E00 + rng() % 6000);
            text += (rng() % 3) ? "，" : "。";
        }
    }
};

void BM_Segment100KB(benchmark::State& state) {
    // Static because the benchmark library may call this function several times while it settles
    // the iteration count; the model and the text are built once, outside the timed loop.
    static Fixture f;
    std::vector<rnn_cws::Sentence> out;
    size_t chars = 0;
    for (size_t o = 0; o < f.text.size(); o += static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(f.text[o]))) ++chars;
    for (auto _ : state) {
        std::string t = f.text;
        f.model->segment(t, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(chars) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Segment100KB)->Unit(benchmark::kMillisecond);

// One GRU step per unit: T steps of one cell over T inputs, per step.
void BM_GruStep(benchmark::State& state) {
    std::mt19937 rng(2);
    std::normal_distribution<float> n(0.f, 0.1f);
    tts::tools::GruCellFloats g(kH, kC);
    for (float& v : g.values) v = n(rng);
    tts::tools::ByteWriter w;
    w.array(g.values);
    const auto bytes = w.take();
    tts::Cursor c(bytes.data(), bytes.size());
    core_rnn_cell::GRUCell cell(c, kH, kC);
    const int T = 256;
    core_rnn_cell::Matrix x = core_rnn_cell::Matrix::Random(T, kC);
    for (auto _ : state) benchmark::DoNotOptimize(cell.call(x).data());
    // One call runs all 256 rows, so counting T items per iteration gives steps per second, which
    // compares directly with the rate of BM_MatVecBound.
    state.SetItemsProcessed(state.iterations() * T);
}
BENCHMARK(BM_GruStep);

// The lower bound of a step: the state products, H x 3H multiply-adds, as one matrix-vector product.
void BM_MatVecBound(benchmark::State& state) {
    core_rnn_cell::Matrix m = core_rnn_cell::Matrix::Random(kH, 3 * kH);
    Eigen::RowVectorXf h = Eigen::RowVectorXf::Random(kH), out(3 * kH);
    for (auto _ : state) {
        // A row of 128 times a 128 x 384 matrix is 49,152 multiply-adds. noalias writes straight
        // into out, without a temporary whose copy would inflate the bound.
        out.noalias() = h * m;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatVecBound);

}  // namespace

BENCHMARK_MAIN();
