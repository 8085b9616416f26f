/*
 * Times three stretches of the Chinese text front end: character filtering with the cut into
 * fragments, label building from ready-made word lists, and the whole analysis from request to
 * labels. Each benchmark builds its input before the timed loop and declares its outputs inside
 * it, so every pass starts from the same state. The size of the last pass's result then becomes a
 * rate. The whole analysis also reports how its time divides among six stages.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "front/interface/driver_steps.h"
#include "front/interface/fragments.h"
#include "front/interface/interface.h"
#include "front/tn/engine/cmn/str.h"
#include "sample_front_model.h"
#include "small_front_model.h"

namespace {

// About 2,000 characters: Mandarin sentences with digits and a full-width English phrase.
std::string newsText() {
    // Each character here takes three bytes in UTF-8, so the limit of 2000 * 3 bytes stands for
    // 2,000 characters. Whole sentences are added, so the text ends slightly above it.
    const std::string sentence = "今天上午，市政府在新闻发布会上宣布２０２６年的城市规划，其中包括ＮＥＷ　ＹＯＲＫ式的地铁线路。";
    std::string text;
    while (text.size() < 2000 * 3) text += sentence;
    return text;
}

// Receives one character as its UTF-8 string, hence the comparison with strings and not with char
// values.
bool punct(const std::string& ch) { return ch == "，" || ch == "。"; }

void BM_FilterAndFragments(benchmark::State& state) {
    const std::string text = newsText();
    size_t chars = 0;
    for (auto _ : state) {
        front::Alignment a;
        front::init_alignment_info(a, text);
        // The same flag and alignment go through both calls, so filter_chars must run before
        // get_fragments.
        int flag = 0;
        const std::string kept = front::filter_chars(text, flag, a, punct);
        std::vector<core_type::fragment> fragments;
        front::get_fragments(kept, fragments, 'c', flag, a);
        benchmark::DoNotOptimize(fragments.data());
        chars = a.size();
    }
    // An iteration-invariant rate multiplies the count of one pass by the number of iterations
    // before dividing by the time, so chars must hold one pass's count, not a running sum.
    state.counters["chars/s"] = benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FilterAndFragments);

// 2,000 syllables in sentences of 24 two-syllable words, phrase boundaries every fourth word.
std::vector<std::vector<core_type::word>> wordLists() {
    std::vector<std::vector<core_type::word>> sentences;
    // Integer division gives 41 sentences of 48 syllables, 1,968 in all.
    for (int s = 0; s < 2000 / 48; ++s) {
        std::vector<core_type::word> sentence;
        for (int w = 0; w < 24; ++w) {
            core_type::word x;
            for (int syl = 0; syl < 2; ++syl) {
                core_type::phoneme ini, fin;
                ini.text = "zh";
                fin.text = "ong";
                // Tones cycle through 1 to 4: word 0 gets 1 and 2, word 3 gets 4 and 1.
                fin.tone = static_cast<uint8_t>(1 + (w + syl) % 4);
                x.phonemes.push_back(ini);
                x.phonemes.push_back(fin);
            }
            // The order of the tests matters, since word 23 meets all three conditions and word 11
            // the last two. Word 23 gets 3, word 11 gets 13, words 3, 7, 15 and 19 get 1, and the
            // others 0.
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

// The front model of the analysis: the built Mandarin voice's when the build made it, else the
// test's sample model (real readings of a few sentences).
std::vector<char> analysisModel(std::string& name) {
#ifdef TTS_VOICES_DIR
    std::ifstream in(std::string(TTS_VOICES_DIR) + "/mandarin.front", std::ios::binary);
    if (in) {
        name = "built Mandarin voice";
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
#endif
    name = "sample model";
    return sample_model::frontModel();
}

// A news-like request of about 2,000 characters: numbers, a date, a percentage and an English phrase.
std::string newsRequest() {
    const std::string sentence =
        "他们在2026年12月26日见面，一年有12个月，我们一起去银行办事。"
        "他们都在学习English，觉得很快乐，有50%的人不会说英语。";
    // The length is taken after decoding, because the sentence mixes one-byte ASCII with
    // three-byte characters and a byte count would not give characters.
    std::string request;
    while (vyn::str::mbstowcs(request, vyn::str::eUTF8).size() < 2000) request += sentence;
    return request;
}

void BM_WholeAnalysis(benchmark::State& state) {
    std::string modelName;
    const auto model = analysisModel(modelName);
    // The analyser is given a pointer into model, which is declared first and so is destroyed
    // after it.
    text_analyzer ta(model.data(), static_cast<long>(model.size()), nullptr);
    if (!ta.ok()) {
        state.SkipWithError("the front model cannot be read");
        return;
    }
    const std::string request = newsRequest();
    front::StageTimes times;
    ta.set_stage_times(&times);
    size_t labels = 0;
    for (auto _ : state) {
        // The analyser gets a copy, so request stays the same for the next pass.
        std::string text = request;
        std::vector<core_type::fragment> fragments;
        std::vector<std::string> out;
        front::Alignment alignment;
        ta.ta(text, 0, fragments, out, 'c', alignment, nullptr);
        labels = out.size();
    }
    state.counters["labels/s"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsIterationInvariantRate);
    const double total = times.normalisation + times.segmentation + times.phrasing + times.pronunciation +
                         times.english + times.labels;
    // Each share is relative to the sum of the six stages, not to the wall time: a stage with 2
    // out of 8 shows as 25. With a zero sum the shares are left out, which avoids a division by
    // zero.
    if (total > 0) {
        state.counters["%normalise"] = 100 * times.normalisation / total;
        state.counters["%segment"] = 100 * times.segmentation / total;
        state.counters["%phrase"] = 100 * times.phrasing / total;
        state.counters["%pronounce"] = 100 * times.pronunciation / total;
        state.counters["%english"] = 100 * times.english / total;
        state.counters["%labels"] = 100 * times.labels / total;
    }
    state.SetLabel(modelName);
}
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMillisecond);

}  // namespace
