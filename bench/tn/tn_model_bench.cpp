// Opening a voice's normaliser: tn::tn_model read from the built Mandarin voice's front model, with
// its rules parsed and compiled (the Mandarin voice) or checked only (any other voice), and the parts
// of that work alone: the two rule sets from their texts and the number classifiers' blobs.
// Run pinned to one core: taskset -c K build/bench/tn/tn_model_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/interface/front_container.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/maxent_tn.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/symbol_rules.h"
#include "front/tn/t2s_model.h"
#include "front/tn/tn_model.h"

namespace {

// The Mandarin voice's front model, opened, with the cursor standing at its normalisation block.
struct VoiceFront {
    std::vector<char> bytes;
    front::FrontContainer container;
    tts::Cursor atBlock;
    bool ok = false;

    VoiceFront() {
        std::ifstream in(std::string(TTS_VOICES_DIR) + "/mandarin.front", std::ios::binary);
        if (!in) return;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!container.open(bytes.data(), bytes.size()) || !container.has_normalisation_block()) return;
        atBlock = container.retained_blocks();
        t2s::t2s_model converter(atBlock);
        ok = atBlock.ok() && converter.ok();
    }
};

const VoiceFront& voiceFront() {
    static const VoiceFront* front = new VoiceFront;
    return *front;
}

// The rule texts and the classifier blobs of the block.
struct BlockParts {
    std::string symbolText, normText;
    std::vector<std::string> blobs;
};

BlockParts blockParts(const VoiceFront& f) {
    BlockParts parts;
    tts::Cursor c = f.atBlock;
    const auto upToNul = [](std::string_view s) { return std::string(s.substr(0, s.find('\0'))); };
    parts.symbolText = upToNul(c.block32());
    parts.normText = upToNul(c.block32());
    if (tn::tn_model::hasClassifiers(f.container.version())) {
        c.skip(4);
        const int32_t count = c.i32();
        for (int32_t i = 0; i < count && c.ok(); ++i) parts.blobs.emplace_back(c.block32());
    }
    return parts;
}

// Arg 0: the Mandarin voice (rules built); 1: another voice (rules checked, built at first use).
void BM_TnModelFromVoice(benchmark::State& state) {
    const VoiceFront& f = voiceFront();
    if (!f.ok) {
        state.SkipWithError("no mandarin.front in " TTS_VOICES_DIR " (build the voices target)");
        return;
    }
    const bool defer = state.range(0) != 0;
    for (auto _ : state) {
        tts::Cursor c = f.atBlock;
        auto model = std::make_unique<tn::tn_model>(&c, f.container.version().c_str(), defer);
        benchmark::DoNotOptimize(model->ok());
        state.PauseTiming();  // a voice is closed long after it opens
        model.reset();
        state.ResumeTiming();
    }
    state.SetLabel(defer ? "rules deferred" : "rules built");
}
BENCHMARK(BM_TnModelFromVoice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NormalizationRulesFromVoice(benchmark::State& state) {
    const VoiceFront& f = voiceFront();
    if (!f.ok) {
        state.SkipWithError("no mandarin.front in " TTS_VOICES_DIR " (build the voices target)");
        return;
    }
    const std::string text = blockParts(f).normText;
    for (auto _ : state) {
        const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(wide);
        vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
        benchmark::DoNotOptimize(rules.initialize(in));
    }
}
BENCHMARK(BM_NormalizationRulesFromVoice)->Unit(benchmark::kMillisecond);

void BM_SymbolRulesFromVoice(benchmark::State& state) {
    const VoiceFront& f = voiceFront();
    if (!f.ok) {
        state.SkipWithError("no mandarin.front in " TTS_VOICES_DIR " (build the voices target)");
        return;
    }
    const std::string text = blockParts(f).symbolText;
    for (auto _ : state) {
        const std::wstring wide = vyn::str::mbstowcs(text, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(wide);
        vyn::tts::Putonghua::NSymbol::CSymbolDetectRules rules;
        benchmark::DoNotOptimize(rules.initialize(in));
    }
}
BENCHMARK(BM_SymbolRulesFromVoice)->Unit(benchmark::kMillisecond);

void BM_ClassifiersFromVoice(benchmark::State& state) {
    const VoiceFront& f = voiceFront();
    if (!f.ok) {
        state.SkipWithError("no mandarin.front in " TTS_VOICES_DIR " (build the voices target)");
        return;
    }
    const std::vector<std::string> blobs = blockParts(f).blobs;
    for (auto _ : state) {
        for (const std::string& b : blobs) {
            MaxentModel_TN m;
            m.load_bin(b.data(), b.size());
            benchmark::DoNotOptimize(m.outcomes.data());
        }
    }
    state.SetLabel(std::to_string(blobs.size()) + " classifiers");
}
BENCHMARK(BM_ClassifiersFromVoice)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
