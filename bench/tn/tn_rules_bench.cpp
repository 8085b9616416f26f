// Reading the built-in symbol rules, and the two questions the segmenter asks of them: where the
// next symbol run is (a class of 27,980 listed characters) and what kind of run a candidate is.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "front/tn/builtin_rule_texts.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/symbol_detect.h"

namespace {

using vyn::tts::Putonghua::CSymbolDetect;
using vyn::tts::Putonghua::NSymbol::CSymbolDetectRules;

std::wstring builtinText() {
    return vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinSymbolRules()), vyn::str::eUTF8);
}

const CSymbolDetectRules& builtinRules() {
    static CSymbolDetectRules* rules = [] {
        auto* r = new CSymbolDetectRules;
        std::wistringstream in(builtinText());
        r->initialize(in);
        return r;
    }();
    return *rules;
}

void BM_LoadBuiltinSymbolRules(benchmark::State& state) {
    const std::wstring text = builtinText();
    for (auto _ : state) {
        CSymbolDetectRules rules;
        std::wistringstream in(text);
        benchmark::DoNotOptimize(rules.initialize(in));
    }
}
BENCHMARK(BM_LoadBuiltinSymbolRules)->Unit(benchmark::kMillisecond);

// A sentence of 40 Chinese characters followed by a date.
void BM_DetectSymbolRun(benchmark::State& state) {
    const CSymbolDetectRules& rules = builtinRules();
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += static_cast<wchar_t>(0x4E00 + 37 * i);
    text += L"２０１１／１２／２５";
    int start = 0, length = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CSymbolDetect::detectSymbol(rules, text, start, length));
}
BENCHMARK(BM_DetectSymbolRun);

// The same search with the run pattern compiled at every call, for comparison.
void BM_DetectSymbolRunCompilingEachTime(benchmark::State& state) {
    const CSymbolDetectRules& rules = builtinRules();
    const std::wstring& pattern = rules.namedPatterns().at(L"REGEXP_ALLSYMBOL")[0];
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += static_cast<wchar_t>(0x4E00 + 37 * i);
    text += L"２０１１／１２／２５";
    for (auto _ : state) {
        const vyn::RegExp::regexp run(pattern.c_str());
        benchmark::DoNotOptimize(run.match(text.c_str()));
    }
}
BENCHMARK(BM_DetectSymbolRunCompilingEachTime);

void BM_DetectFormat(benchmark::State& state) {
    const CSymbolDetectRules& rules = builtinRules();
    const std::vector<std::wstring> candidates = {L"２０１１／１２／２５", L"１２：３０", L"３．５ｋｇ", L"ＡＢＣ",
                                                  L"ｗｗｗ．ｅｘａｍｐｌｅ．ｃｏｍ", L"abc"};
    const std::wstring& text = candidates[static_cast<size_t>(state.range(0))];
    std::wstring type, format, extra;
    for (auto _ : state) benchmark::DoNotOptimize(CSymbolDetect::detectFormat(rules, text, type, format, extra));
    state.SetLabel(vyn::str::wcstombs(text, vyn::str::eUTF8));
}
BENCHMARK(BM_DetectFormat)->DenseRange(0, 5);

}  // namespace

BENCHMARK_MAIN();
