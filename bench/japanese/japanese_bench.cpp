// The Japanese front end's cost per request and per stage, and its growth with the text's length.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/jtalk/dictionary_load.h"
#include "front-japan/jtalk/jpcommon/eng_parse.h"
#include "front-japan/jtalk/jpcommon/jpcommon.h"
#include "front-japan/jtalk/jpcommon/njd2jpcommon.h"
#include "front-japan/jtalk/open_jtalk.h"
#include "package_dictionary.h"

namespace {

// Written for this benchmark: news-like sentences with dates, amounts, counters and a Latin word.
const char* const kParagraphs[] = {
    "東京都は2024年4月1日、新しい子育て支援の計画を発表しました。",
    "計画の予算は総額で3500億円にのぼり、昨年度より12%多くなっています。",
    "都内の保育所は今後5年間で約200か所増やし、定員を1万2000人広げる予定です。",
    "担当者は記者会見で、働く親の負担を減らすことが最も大切だと話しました。",
    "また、区や市と協力して、3歳から5歳までの子どもを対象にした教室を毎週開きます。",
    "教室では絵本の読み聞かせや音楽、簡単な運動などを行い、1回につき20人まで参加できます。",
    "申し込みは5月15日から受け付け、専用のWebサイトか電話で行います。",
    "一方、専門家の中には、人手不足が続く中で保育士を十分に集められるのか疑問を示す声もあります。",
    "都は保育士の給料を月に平均2万円引き上げる方針で、来年3月までに詳しい内容を決めるということです。",
    "この計画について、都民からはおおむね歓迎する意見が寄せられています。",
};

// Whole paragraphs are appended in rotation until the count reaches the request, so the text never
// ends inside a sentence and may run over by less than one paragraph. Zero characters gives an
// empty string. The text is recounted before each append, so callers build it outside their timed
// loops.
std::string newsText(std::size_t characters) {
    auto count = [](const std::string& s) {
        std::size_t n = 0;
        // Counts the bytes that do not have the UTF-8 continuation form 10xxxxxx, which gives
        // characters rather than bytes. 東 is E6 9D B1: E6 masks to C0 and counts, 9D and B1 both
        // mask to 80 and do not, so three bytes add one.
        for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    std::string text;
    for (std::size_t i = 0; count(text) < characters; ++i) text += kParagraphs[i % std::size(kParagraphs)];
    return text;
}

// voices/japanese.front of the build when it is there, else the installed package's dictionary.
bool installDictionary(std::string* source) {
    const std::string front = std::string(JTALK_VOICES_DIR) + "/japanese.front";
    // A file that opens but fails to load also falls through to the package's dictionary. *source
    // is written only once one of the two has been installed.
    if (std::ifstream(front).good() && loaddict_jp(front.c_str())) {
        *source = front;
        return true;
    }
    if (!road_test::installDictionary()) return false;
    *source = road_test::kDictionaryDir;
    return true;
}

// Takes the place of eng_parse in the label input stage, so that the cost of the English front end
// stays out of that figure. The zero count goes with the null array.
char** noEnglish(const char*, int* count) {
    *count = 0;
    return nullptr;
}

// A loaded pipeline record and the intermediate results of one request, for timing each stage alone.
struct Fixture {
    // Stays false unless both the dictionary and the record loaded; the results below are filled
    // only after that.
    bool ready = false;
    std::string source;
    std::string text;
    _Open_JTalk record;
    std::vector<std::string> morphemes;
    std::vector<std::string> english;  // the English texts the label input hands on
    // Label count of the whole text, the common yardstick that lets the stages' rates be compared.
    std::size_t labels = 0;

    explicit Fixture(std::size_t characters) : text(newsText(characters)) {
        InitEng();
        // Done before anything can fail, because the destructor clears the record even when the
        // constructor returns early.
        Open_JTalk_initialize(&record);
        // The order matters: the load is given no dictionary path, so one has to be installed
        // first, and a failed installation skips the load.
        ready = installDictionary(&source) && Open_JTalk_load(&record);
        if (!ready) return;
        // Kept so that the later passes can be timed from a finished analysis without repeating
        // it.
        morphemes = Open_JTalk_morphemes(&record, text.c_str());
        labels = Open_JTalk_Parse(&record, text.c_str()).size();
        for (std::size_t at = text.find("Web"); at != std::string::npos; at = text.find("Web", at + 1))
            english.push_back("Web");
    }
    ~Fixture() { Open_JTalk_clear(&record); }
    // After a false result the benchmark must return at once, since the record and the stored
    // results are not usable.
    bool check(benchmark::State& state) const {
        if (!ready) state.SkipWithError("needs a Japanese dictionary (voices/japanese.front or open-jtalk-mecab-naist-jdic)");
        return ready;
    }
};

// One fixture per text length (2,000 characters unless the benchmark's argument says otherwise).
Fixture& fixture(std::size_t characters = 2000) {
    // Fixtures live until the process exits, so benchmarks of the same length share one dictionary
    // load and one analysis. A fixture that failed is kept too and is not tried again for that
    // length.
    static std::map<std::size_t, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[characters];
    if (!f) f = std::make_unique<Fixture>(characters);
    return *f;
}

void perLabel(benchmark::State& state, std::size_t labels) {
    // kIsRate divides the value by the measured time, so the total over all iterations goes in:
    // 500 labels over 100 iterations in 2 seconds gives 25,000 labels/s.
    state.counters["labels/s"] =
        benchmark::Counter(static_cast<double>(labels) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["labels"] = static_cast<double>(labels);
}

// A whole request as the facade makes it: analyser built, text analysed, labels written, torn down.
void BM_JapaneseRequest(benchmark::State& state) {
    // The fixture is needed here for the dictionary it installs; each iteration builds and clears
    // a record of its own.
    Fixture& f = fixture();
    if (!f.check(state)) return;
    const std::string text = newsText(static_cast<std::size_t>(state.range(0)));
    std::size_t labels = 0;
    for (auto _ : state) {
        _Open_JTalk record;
        Open_JTalk_initialize(&record);
        Open_JTalk_load(&record);
        const std::vector<std::string> out = Open_JTalk_Parse(&record, text.c_str());
        labels = out.size();
        Open_JTalk_clear(&record);
        benchmark::DoNotOptimize(labels);
    }
    perLabel(state, labels);
}
BENCHMARK(BM_JapaneseRequest)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_AnalyserBuild(benchmark::State& state) {
    if (!fixture().check(state)) return;
    for (auto _ : state) {
        _Open_JTalk record;
        Open_JTalk_initialize(&record);
        benchmark::DoNotOptimize(Open_JTalk_load(&record));
        Open_JTalk_clear(&record);
    }
}
BENCHMARK(BM_AnalyserBuild)->Unit(benchmark::kMillisecond);

void BM_Analysis(benchmark::State& state) {
    Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    if (!f.check(state)) return;
    // The returned vector is destroyed within the iteration, so freeing the morphemes is part of
    // the time.
    for (auto _ : state) benchmark::DoNotOptimize(Open_JTalk_morphemes(&f.record, f.text.c_str()));
    perLabel(state, f.labels);
}
BENCHMARK(BM_Analysis)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Passes(benchmark::State& state) {
    Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    if (!f.check(state)) return;
    for (auto _ : state) {
        // A new word list for each iteration keeps one run's nodes out of the next; its
        // construction and destruction are timed as well.
        NJD njd;
        Open_JTalk_run_passes(&njd, f.morphemes);
        benchmark::DoNotOptimize(njd.head);
    }
    perLabel(state, f.labels);
}
BENCHMARK(BM_Passes)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Label input: the word list into the label builder and the utterance, English texts giving no phone.
void BM_LabelInput(benchmark::State& state) {
    Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    if (!f.check(state)) return;
    NJD njd;
    // The passes run once, outside the loop, and the same word list feeds every iteration.
    Open_JTalk_run_passes(&njd, f.morphemes);
    for (auto _ : state) {
        JPCommon jpcommon;
        njd2jpcommon(&jpcommon, &njd);
        jpcommon.label = std::make_unique<JPCommonLabel>();
        // Follows the next links to the null end, handing over the words in list order.
        for (const JPCommonNode* n = jpcommon.head; n; n = n->next)
            JPCommonLabel_push_word_with(noEnglish, "", jpcommon.label.get(), n->pron.c_str(), n->pos.c_str(),
                                         n->ctype.c_str(), n->cform.c_str(), n->acc, n->chain_flag);
        benchmark::DoNotOptimize(jpcommon.label->phoneme_tail);
    }
    perLabel(state, f.labels);
}
BENCHMARK(BM_LabelInput)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LabelWriting(benchmark::State& state) {
    Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    if (!f.check(state)) return;
    NJD njd;
    Open_JTalk_run_passes(&njd, f.morphemes);
    JPCommon jpcommon;
    njd2jpcommon(&jpcommon, &njd);
    // Builds the label input once, so that the loop repeats only the writing on the same label
    // object.
    JPCommon_make_label(&jpcommon);
    for (auto _ : state) {
        JPCommonLabel_make(jpcommon.label.get());
        benchmark::DoNotOptimize(jpcommon.label->feature.data());
    }
    // The count comes from the labels made here, not from the fixture's full parse.
    perLabel(state, static_cast<std::size_t>(JPCommon_get_label_size(&jpcommon)));
}
BENCHMARK(BM_LabelWriting)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The English front end on the text's English words (one per request of this text).
void BM_English(benchmark::State& state) {
    Fixture& f = fixture(static_cast<std::size_t>(state.range(0)));
    if (!f.check(state)) return;
    // The caller owns both the array and each record, so the records are freed before the array
    // that points to them. The rate still uses the whole text's labels, although only the English
    // words are parsed.
    for (auto _ : state) {
        for (const std::string& text : f.english) {
            int count = 0;
            char** records = eng_parse(text.c_str(), &count);
            for (int i = 0; i < count; ++i) std::free(records[i]);
            std::free(records);
        }
    }
    perLabel(state, f.labels);
}
BENCHMARK(BM_English)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
