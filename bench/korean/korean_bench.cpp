// The Korean front end's cost per request and per stage, and its growth with the text's length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/korea/gru_levels.h"
#include "front-japan/korea/gru_model.h"
#include "front-japan/korea/korean_parse.h"
#include "front-japan/korea/kr_analysis.h"
#include "front-japan/korea/kr_label.h"
#include "front-japan/korea/kr_number.h"
#include "front-japan/korea/kr_phones.h"
#include "front-japan/korea/kroman.h"
#include "front-japan/korea/src/image_files.h"
#include "front-japan/korea/src/krmecab_entry.h"
#include "writers/gru_model_writer.h"

namespace {

// Times the Korean front end on one repeated news paragraph, first as whole requests and then
// stage by stage. A shared fixture loads the predictor and dictionary once, and a second shared
// object runs the pipeline once, untimed, and keeps what each stage produced. A stage benchmark
// then feeds those stored inputs to its own calls, so its time holds no earlier stage. Each
// benchmark has to check that the dictionary loaded before it touches the stored results, because
// building them already uses the dictionary and the predictor.
const char kParagraph[] =
    "서울시는 27일 올해 예산 3조 2천억 원 가운데 1,500억 원을 청년 일자리 사업에 쓰겠다고 밝혔다. "
    "시 관계자는 지난해보다 12.5% 늘어난 규모라며, 상반기에만 2만 명이 새로 일할 것으로 내다봤다. "
    "이번 계획에는 AI 교육 과정과 창업 지원, 주거 안정 대책이 함께 담겼다. "
    "전문가들은 경기가 나아지지 않으면 효과가 크지 않을 수 있다고 지적했다.\n";

// The state every benchmark shares: the dictionary with the hand-set predictor, the English front end.
struct Fixture {
    std::shared_ptr<const KrMeCab::ImageSet> images;
    std::shared_ptr<const Krfront::GruModel> model;
    // Filled by whichever load failed, the predictor's or the dictionary's; ready() puts it in the
    // skip message.
    std::string error;
    std::string text;  // about 2,000 characters

    Fixture() {
        const auto part = tts::tools::write_gru_model(tts::tools::handset_gru_weights());
        model = Krfront::gru_init(part.data(), part.size(), &error);
        // The dictionary is loaded only once the predictor exists, so a non-null images also means
        // a non-null model. That is why ready() tests images alone, even for the benchmark that
        // uses f.model directly.
        if (model) images = KrMeCab::load_image_directory(KRFRONT_KOREAN_DIC, &error, model);
        InitEng();
        while (characters(text) < 2000) text += kParagraph;
    }
    static std::size_t characters(const std::string& s) {
        std::size_t n = 0;
        // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a Hangul syllable
        // of three bytes counts once: "27일" has 5 bytes and gives 3.
        for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }
    // On false the benchmark is already marked as skipped, and the caller must return at once,
    // before steps() runs the pipeline on a null dictionary.
    bool ready(benchmark::State& state) const {
        // The path is joined to the message by literal concatenation, so KRFRONT_KOREAN_DIC must
        // be defined as a string literal.
        if (!images) state.SkipWithError(("no Korean dictionary in " KRFRONT_KOREAN_DIC ": " + error).c_str());
        return images != nullptr;
    }
};

// Built on the first call and kept until exit. Benchmarks call it ahead of their timed loop, so
// loading is not measured.
const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// The intermediate results of one request, so that each stage can be timed on its own input.
struct Steps {
    std::string analysis_text, analysis;
    std::vector<std::string> surfaces, tags, tokens, token_tags;
    std::vector<float> levels;
    Krfront::PhoneText phones;
    std::vector<std::string> marked, labels;

    // The order of the calls is the order of the data: each one reads what an earlier one wrote. A
    // change here must be repeated in the stage benchmarks, which make the same calls one group at
    // a time.
    explicit Steps(const Fixture& f) {
        std::string filtered;
        filter_korean(f.text, filtered);
        analysis_text = Krfront::sentence_breaks(filtered);
        Krmecab_do_kr_string(analysis_text.c_str(), analysis, f.images);
        Krfront::read_analysis(analysis, surfaces, tags);
        Krfront::mark_word_ends(analysis_text, surfaces);
        Krfront::convert_korean_numbers(surfaces, tags, tokens, token_tags);
        // The predictor reads the tokens left after number conversion, not the analyser's
        // surfaces; token_tags belongs to these tokens as tags does to surfaces.
        Krfront::ppredict(f.model.get(), tokens, token_tags, levels);
        phones = Krfront::phone_text(tokens, nullptr);
        marked = Krfront::marked_phones(phones, levels);
        Krfront::append_korean_labels(marked, labels);
    }
};

// Call only after ready() has returned true, as the first call runs the whole pipeline.
const Steps& steps() {
    static const Steps s(fixture());
    return s;
}

// The rate is the label count times the iterations, divided by the time. Stages use the same
// count, that of the whole text, so their rates compare directly: a stage at 50,000 labels/s takes
// twice the time of one at 100,000.
void per_request(benchmark::State& state) {
    state.counters["labels/s"] =
        benchmark::Counter(static_cast<double>(steps().labels.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Request(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready(state)) return;
    for (auto _ : state) {
        // A new vector per iteration, so labels do not pile up and its allocation is part of the
        // measured time.
        std::vector<std::string> labels;
        Krfront::korean_parse_on(f.text, f.images, labels);
        benchmark::DoNotOptimize(labels.data());
    }
    // Comes after the loop, so if this is the first use of steps() its pipeline run is not timed.
    per_request(state);
}

// Covers three steps of the pipeline: the analysis, reading its output and marking word ends.
// Filtering and sentence breaking come earlier and belong to no stage, so the stage times do not
// add up to a request.
void BM_StageAnalysis(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready(state)) return;
    const Steps& s = steps();
    for (auto _ : state) {
        std::string out;
        Krmecab_do_kr_string(s.analysis_text.c_str(), out, f.images);
        std::vector<std::string> surfaces, tags;
        Krfront::read_analysis(out, surfaces, tags);
        Krfront::mark_word_ends(s.analysis_text, surfaces);
        benchmark::DoNotOptimize(surfaces.data());
    }
    per_request(state);
}

void BM_StageNumbers(benchmark::State& state) {
    if (!fixture().ready(state)) return;
    const Steps& s = steps();
    for (auto _ : state) {
        std::vector<std::string> tokens, tags;
        Krfront::convert_korean_numbers(s.surfaces, s.tags, tokens, tags);
        benchmark::DoNotOptimize(tokens.data());
    }
    per_request(state);
}

void BM_StagePredictor(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready(state)) return;
    const Steps& s = steps();
    for (auto _ : state) {
        std::vector<float> levels;
        Krfront::ppredict(f.model.get(), s.tokens, s.token_tags, levels);
        benchmark::DoNotOptimize(levels.data());
    }
    per_request(state);
}

// Times the Hangul tokens only; the Latin ones are skipped here and timed in BM_StageEnglish.
void BM_StageHangul(benchmark::State& state) {
    if (!fixture().ready(state)) return;
    const Steps& s = steps();
    for (auto _ : state) {
        std::string out;
        for (const auto& t : s.tokens)
            if (!Krfront::is_latin_token(t)) Krfront::append_hangul_phones(t, out);
        benchmark::DoNotOptimize(out.data());
    }
    per_request(state);
}

void BM_StageEnglish(benchmark::State& state) {
    if (!fixture().ready(state)) return;
    const Steps& s = steps();
    std::vector<std::string> runs;  // the English texts the driver hands over
    std::string run;
    for (const auto& t : s.tokens) {
        if (Krfront::is_latin_token(t)) {
            // Neighbouring Latin tokens form one run, each followed by a space: "AI", "IT", "교육"
            // give the single run "AI IT ".
            run += t + " ";
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    // A run that reaches the end of the text has no Hangul token after it to close it.
    if (!run.empty()) runs.push_back(run);
    for (auto _ : state) {
        std::string out;
        for (const auto& r : runs) Krfront::eng_parse_kr(r, out);
        benchmark::DoNotOptimize(out.data());
    }
    per_request(state);
}

void BM_StageLabels(benchmark::State& state) {
    if (!fixture().ready(state)) return;
    const Steps& s = steps();
    for (auto _ : state) {
        std::vector<std::string> labels;
        // marked_phones runs again here, so this stage includes putting the levels into the phones
        // as well as making the labels.
        Krfront::append_korean_labels(Krfront::marked_phones(s.phones, s.levels), labels);
        benchmark::DoNotOptimize(labels.data());
    }
    per_request(state);
}

// Whole texts of state.range(0) kilobytes (the paragraph repeated): time per byte should stay flat.
void BM_LongText(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ready(state)) return;
    // A kilobyte is 1,000 bytes here. Whole paragraphs are added until the size is reached, so the
    // text may run over by less than one paragraph.
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0)) * 1000) text += kParagraph;
    std::size_t labels_made = 0;
    for (auto _ : state) {
        std::vector<std::string> labels;
        Krfront::korean_parse_on(text, f.images, labels);
        labels_made = labels.size();
        benchmark::DoNotOptimize(labels.data());
    }
    // Uses the real size of the text rather than the nominal one, so the overshoot does not
    // distort bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["labels"] = static_cast<double>(labels_made);
}

BENCHMARK(BM_Request)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StagePredictor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageHangul)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageEnglish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageLabels)->Unit(benchmark::kMillisecond);
// One pass per size, so each figure is a single sample and not an average.
BENCHMARK(BM_LongText)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
