// Opening the pronunciation block of the built-in Mandarin voice: g2p_model construction alone, from
// bytes that stay (a voice opened from files, a container that keeps its body) and from bytes that go
// away after the load (a voice opened from buffers), and the same followed by the first sentence's
// pronunciation, so that work moved from the open to the first use shows.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/cws/rnn_cws.h"
#include "front/g2p/g2p.h"
#include "front/interface/front_container.h"
#include "front/prosody/tiny_crf.h"
#include "front/prosody/zh_pl_deep_model.h"
#include "front/tn/t2s_model.h"
#include "front/tn/tn_model.h"
#include "front/utils/tiny_utf8.h"
#include "front/utils/util_strings.h"

namespace {

// The Mandarin voice's front model and where its pronunciation block starts.
struct MandarinBlock {
    std::string bytes;
    std::string version;
    size_t offset = 0;
    bool found = false;

    MandarinBlock() {
        std::ifstream in(std::string(TTS_BENCH_VOICES_DIR) + "/mandarin.front", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        front::FrontContainer container;
        if (bytes.empty() || !container.open(bytes.data(), bytes.size()) || container.compressed()) return;
        version = container.version();
        // The blocks before it are read by their own models, as the driver reads them.
        tts::Cursor c = container.blocks();
        t2s::t2s_model t2s(c);
        tn::tn_model tn(container.has_normalisation_block() ? &c : nullptr, version.c_str());
        rnn_cws::cws_model cws(c);
        switch (container.prosody_block()) {
            case front::ProsodyBlock::kCrf: {
                tiny_crf::tiny_crf_model crf(c);
                break;
            }
            case front::ProsodyBlock::kDeep: {
                std::string name;
                ZhPlDeepModel deep;
                if (!front::read_model_name(c, name) || !deep.init_from_char_buf(c, name.c_str(), version.c_str())) return;
                break;
            }
            case front::ProsodyBlock::kNone:
                break;
        }
        if (!c.ok()) return;
        offset = c.position();
        found = true;
    }

    tts::Cursor cursor(bool retained) const {
        tts::Cursor c(bytes.data(), bytes.size());
        c.seek(offset);
        if (retained) c.markRetained();
        return c;
    }
};

const MandarinBlock& block() {
    static const MandarinBlock b;
    return b;
}

std::vector<g2p::Sentence> firstSentence() {
    const char* words[] = {"今天", "我们", "一起", "去", "银行", "办事", "，", "觉得", "很", "开心", "。"};
    const char* tags[] = {"t", "r", "d", "v", "n", "v", "wd", "v", "d", "a", "wj"};
    g2p::Sentence s;
    for (size_t i = 0; i < std::size(words); ++i) {
        core_type::word w;
        w.text = words[i];
        w.char_count = static_cast<uint8_t>(tiny_utf8::tiny_utf8_len(words[i]));
        w.pos = tags[i];
        s.push_back(w);
    }
    return {s};
}

// Range 0: 1 for retained bytes. Range 1: 1 to pronounce a first sentence after the open.
void BM_MandarinBlockOpen(benchmark::State& state) {
    const MandarinBlock& b = block();
    if (!b.found) {
        state.SkipWithError("no plain Mandarin front model in the build's voices");
        return;
    }
    const bool retained = state.range(0) != 0, speak = state.range(1) != 0;
    state.SetLabel(std::string(retained ? "bytes stay" : "bytes copied") + (speak ? ", first sentence" : ""));
    const std::vector<g2p::Sentence> sentence = firstSentence();
    for (auto _ : state) {
        tts::Cursor c = b.cursor(retained);
        auto model = std::make_unique<g2p::g2p_model>(c, b.version.c_str(), false);
        if (speak) {
            std::vector<g2p::Sentence> s = sentence;
            model->get_phonemes(s);
            benchmark::DoNotOptimize(s.data());
        }
        state.PauseTiming();
        if (!model->ok()) state.SkipWithError("the pronunciation block does not open");
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MandarinBlockOpen)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The built-in polyphone rules parsed into their tables, as every open of a Mandarin voice does.
void BM_PolyphoneRules(benchmark::State& state) {
    const std::vector<std::string> inventory(rnn_cws::kSyllables.begin(), rnn_cws::kSyllables.end());
    const std::string text = g2p::builtin_polyphone_rules();
    size_t rules = 0;
    for (auto _ : state) {
        vyn::tts::Putonghua::NPolyphone::CPolyphoneRules table;
        table.initialize(text, inventory);
        rules = table.ruleCount();
    }
    state.counters["rules"] = static_cast<double>(rules);
}
BENCHMARK(BM_PolyphoneRules)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
