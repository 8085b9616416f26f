// UTF-8 <-> UTF-32 conversion of a 1 MB mixed text through the iconv-based conversions, against a
// plain decoding and encoding loop over the same text. Reported as MB of UTF-8 per second.
#include <benchmark/benchmark.h>

#include <string>

#include "front/tn/engine/cmn/str_encoding.h"
#include "front/utils/tiny_utf8.h"
#include "mixed_text.h"

namespace {

// The text is built on the first call and then shared by the benchmarks here. mixedText starts
// from a fixed seed, so each run converts the same characters.
const std::wstring& wideText() {
    static const std::wstring t = bench_text::mixedText(1 << 20);
    return t;
}
// Encoded from wideText(), so both directions work on the same characters. Its size is also the
// byte count behind the reported rates.
const std::string& narrowText() {
    static const std::string t = vyn::str::wcstombs(wideText(), vyn::str::eUTF8);
    return t;
}

void BM_Utf8ToWide_Iconv(benchmark::State& state) {
    const std::string& s = narrowText();
    for (auto _ : state) benchmark::DoNotOptimize(vyn::str::mbstowcs(s, vyn::str::eUTF8));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_Utf8ToWide_Iconv)->Unit(benchmark::kMillisecond);

void BM_Utf8ToWide_Loop(benchmark::State& state) {
    const std::string& s = narrowText();
    for (auto _ : state) {
        std::wstring out;
        // A character takes at least one byte in UTF-8, so the byte count is an upper bound on the
        // characters and the string does not grow inside the loop.
        out.reserve(s.size());
        // The loop ends at the terminating NUL, which works because mixedText never puts a NUL
        // inside the text. The step comes from the lead byte alone.
        for (const char* p = s.c_str(); *p; p += tiny_utf8::tiny_utf8_char_len(*p))
            out += static_cast<wchar_t>(tiny_utf8::tiny_utf8_unicode(p));
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_Utf8ToWide_Loop)->Unit(benchmark::kMillisecond);

void BM_WideToUtf8_Iconv(benchmark::State& state) {
    const std::wstring& w = wideText();
    for (auto _ : state) benchmark::DoNotOptimize(vyn::str::wcstombs(w, vyn::str::eUTF8));
    // The rate counts UTF-8 bytes, not wide characters, so it compares directly with the decoding
    // benchmarks. Calling narrowText() after the loop keeps its first-time conversion out of the
    // timing.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * narrowText().size()));
}
BENCHMARK(BM_WideToUtf8_Iconv)->Unit(benchmark::kMillisecond);

void BM_WideToUtf8_Loop(benchmark::State& state) {
    const std::wstring& w = wideText();
    for (auto _ : state) {
        std::string out;
        // Three bytes cover any character below U+10000, and mixedText produces none above that.
        out.reserve(w.size() * 3);
        for (wchar_t c : w) {
            const auto u = static_cast<uint32_t>(c);
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else if (u < 0x10000) {
                // For example, U+5E74 gives 0xE0|0x5, 0x80|0x39 and 0x80|0x34, which is E5 B9 B4.
                out += static_cast<char>(0xE0 | (u >> 12));
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (u >> 18));
                out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * narrowText().size()));
}
BENCHMARK(BM_WideToUtf8_Loop)->Unit(benchmark::kMillisecond);

}  // namespace
