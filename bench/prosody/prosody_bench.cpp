// Deep phrasing of a 2,000-character fragment (20 sentences of 100 characters in words of 1 to 4
// characters) with a full-size, writer-made quantised model; the recurrent sequences run on 1, 2 or 4
// threads. Reports characters per second.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <random>

#include "front/prosody/zh_pl_deep_model.h"
#include "writers/prosody_block_writer.h"

namespace {

// Times phrase prediction on a model that is generated in memory, so no model file is needed. The
// fixture writes the model block, loads it, and draws 20 random sentences from the characters the
// vocabulary holds. The benchmark sets the thread count on that one shared model, then runs
// inference on a copy of the sentences, while main holds BLAS to one thread so that only the
// model's own threads vary.
struct Fixture {
    std::vector<char> bytes;
    ZhPlDeepModel model;
    std::vector<ZhPlDeepModel::Sentence> sentences;
    size_t chars = 0;

    Fixture() {
        tts::tools::ProsodyModelParts parts;
        const char* pool[] = {"我", "们", "喜", "欢", "音", "乐", "今", "天", "气", "很", "好", "的", "是", "在"};
        int id = 10;
        for (const char* c : pool) parts.vocab.push_back({c, id++});
        parts.vocab.push_back({"<unk>", 1});
        parts.labels = {{0, "#0"}, {1, "#1"}, {2, "#3"}, {3, "O"}, {4, "#0"}, {5, "#1"}, {6, "#3"}, {7, "O"}};
        bytes = tts::tools::writeProsodyBlock(parts);
        tts::Cursor cur(bytes.data(), bytes.size());
        model.init_from_char_buf(cur, tts::tools::prosodyModelName(parts).c_str(), "v3.0.0");
        // The fixed seed gives the same sentences in every run, which keeps results comparable.
        std::mt19937 rng(1);
        for (int s = 0; s < 20; ++s) {
            ZhPlDeepModel::Sentence sentence;
            int n = 0;
            while (n < 100) {
                // The last word is cut to fit: at n = 98 a draw of 4 becomes 2, so each sentence
                // has exactly 100 characters.
                const int len = std::min(1 + static_cast<int>(rng() % 4), 100 - n);
                core_type::word w;
                for (int k = 0; k < len; ++k) w.text += pool[rng() % 14];
                // Counts characters, not bytes; each one in the pool takes three bytes in UTF-8.
                w.char_count = static_cast<uint8_t>(len);
                w.pos = "n";
                sentence.push_back(w);
                n += len;
            }
            chars += static_cast<size_t>(n);
            sentences.push_back(sentence);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DeepPhrasing2000Chars(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.model.ok()) {
        state.SkipWithError("model did not load");
        return;
    }
    f.model.setThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The copy is made inside the timed loop, so its small cost is included and the fixture's
        // sentences stay as they were.
        std::vector<ZhPlDeepModel::Sentence> s = f.sentences, out;
        f.model.inference(s, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(f.chars) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
// Wall time is used because processor time of the main thread alone would miss work done on other
// threads.
BENCHMARK(BM_DeepPhrasing2000Chars)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// BLAS on the calling thread, as the engine configures it.
int main(int argc, char** argv) {
    openblas_set_num_threads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
