// Searches a 1 MB mixed text for every match of a symbol-rule style pattern, from left to right as
// the rule code does, and reports MB of UTF-8 text per second.
#include <benchmark/benchmark.h>

#include <string>

#include "front/tn/engine/cmn/regexp.h"
#include "front/tn/engine/cmn/str_encoding.h"
#include "mixed_text.h"

namespace {

const std::wstring& text() {
    static const std::wstring t = bench_text::mixedText(1 << 20);
    return t;
}

const wchar_t* const kPatterns[] = {
    L"[\uff10-\uff19]+\u5e74[\uff10-\uff19]+\u6708[\uff10-\uff19]+\u65e5",  // date
    L"[\uff10-\uff19][\uff10-\uff19]?\uff1a[\uff10-\uff19][\uff10-\uff19]",  // time
    L"[\uff10-\uff19]+(\uff0e[\uff10-\uff19]+)?\uff05",                    // percentage
    L"[\uff10-\uff19]+(\u516c\u91cc|\u7c73|\u5343\u514b)",                  // measure
    L"\\<[A-Za-z]+\\>",                                                   // ASCII word
    L"\u516c\u91cc",                                                      // literal
    L"[\u4e00-\u9fbb]+",                                                  // run of Han characters
};

void BM_RegexpSearch(benchmark::State& state) {
    const vyn::RegExp::regexp re(kPatterns[state.range(0)]);
    const std::wstring& t = text();
    const size_t bytes = vyn::str::wcstombs(t, vyn::str::eUTF8).size();
    int64_t matches = 0;
    for (auto _ : state) {
        vyn::RegExp::match_result r;
        const wchar_t* p = t.c_str();
        while (re.match(p, &r)) {
            ++matches;
            p += r.substart(0) + (r.sublength(0) > 0 ? r.sublength(0) : 1);
        }
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["matches"] = benchmark::Counter(static_cast<double>(matches) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RegexpSearch)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_RegexpCompile(benchmark::State& state) {
    for (auto _ : state) {
        vyn::RegExp::regexp re(kPatterns[state.range(0)]);
        benchmark::DoNotOptimize(re.compiled());
    }
}
BENCHMARK(BM_RegexpCompile)->Arg(0)->Arg(6);

}  // namespace
