#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "front/interface/driver_steps.h"
#include "front/interface/fragments.h"
#include "front/interface/interface.h"
#include "small_front_model.h"

namespace {

// About 2,000 characters: Mandarin sentences with digits and a full-width English phrase.
std::string newsText() {
    const std::string sentence = "今天上午，市政府在新闻发布会上宣布２０２６年的城市规划，其中包括ＮＥＷ　ＹＯＲＫ式的地铁线路。";
    std::string text;
    while (text.size() < 2000 * 3) text += sentence;
    return text;
}

bool punct(const std::string& ch) { return ch == "，" || ch == "。"; }

void BM_FilterAndFragments(benchmark::State& state) {
    const std::string text = newsText();
    size_t chars = 0;
    for (auto _ : state) {
        front::Alignment a;
        front::init_alignment_info(a, text);
        int flag = 0;
        const std::string kept = front::filter_chars(text, flag, a, punct);
        std::vector<core_type::fragment> fragments;
        front::get_fragments(kept, fragments, 'c', flag, a);
        benchmark::DoNotOptimize(fragments.data());
        chars = a.size();
    }
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FilterAndFragments);

// 2,000 syllables in sentences of 24 two-syllable words, phrase boundaries every fourth word.
std::vector<std::vector<core_type::word>> wordLists() {
    std::vector<std::vector<core_type::word>> sentences;
    for (int s = 0; s < 2000 / 48; ++s) {
        std::vector<core_type::word> sentence;
        for (int w = 0; w < 24; ++w) {
            core_type::word x;
            for (int syl = 0; syl < 2; ++syl) {
                core_type::phoneme ini, fin;
                ini.text = "zh";
                fin.text = "ong";
                fin.tone = static_cast<uint8_t>(1 + (w + syl) % 4);
                x.phonemes.push_back(ini);
                x.phonemes.push_back(fin);
            }
            x.boundary = w == 23 ? 3 : w % 12 == 11 ? 13 : w % 4 == 3 ? 1 : 0;
            sentence.push_back(x);
        }
        sentences.push_back(sentence);
    }
    return sentences;
}

void BM_RecordsAndLabels(benchmark::State& state) {
    auto sentences = wordLists();
    size_t labels = 0;
    for (auto _ : state) {
        std::vector<front::Xlab> records(1, front::Xlab("sil"));
        front::getChsXlabs(sentences, records);
        std::vector<std::string> out;
        front::finish_records(records, "", "", out);
        benchmark::DoNotOptimize(out.data());
        labels = out.size();
    }
    state.counters["labels/s"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecordsAndLabels);

void BM_WholeAnalysis(benchmark::State& state) {
    const auto model = small_model::frontModel(false);
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    std::string sentence = "你好，世界。你好ＯＫ世界２０２６。";
    std::string request;
    while (request.size() < 2000 * 3) request += sentence;
    size_t labels = 0;
    for (auto _ : state) {
        std::string text = request;
        std::vector<core_type::fragment> fragments;
        std::vector<std::string> out;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, out, 'c', alignment, nullptr);
        labels = out.size();
    }
    state.counters["labels/s"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WholeAnalysis);

}  // namespace
