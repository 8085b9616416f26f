// Reads arbitrary symbol-detection rule text, then detects and classifies a few texts with it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/symbol_detect.h"
#include "fuzz_text.h"

using vyn::tts::Putonghua::CSymbolDetect;
using vyn::tts::Putonghua::NSymbol::CSymbolDetectRules;

namespace {

// Traps instead of using assert, so the check also holds in builds with NDEBUG, and the fuzzer
// sees a crash for the input.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = tn_fuzz::decode(data, size);
    CSymbolDetectRules rules;
    vyn::cmn::inputcharstream<wchar_t> in(text);
    // The result is not looked at: text refused halfway must still leave rules that the calls
    // below can use.
    rules.initialize(in);

    for (const auto& [name, block] : rules.ruleBlocks()) {
        for (const auto& rule : block) {
            // Each rule ends with one extra uncompiled pattern and one empty format, so a count of
            // 2 means three of each.
            check(rule.patterns.size() == rule.count + 1 && rule.formats.size() == rule.count + 1);
            check(!rule.patterns.back()->compiled() && rule.formats.back().empty());
        }
    }
    for (const wchar_t* sample : {L"今天是２０１１／１２／２５日", L"ａｂｃ＠ｅｘａｍｐｌｅ．ｃｏｍ", L"", L"x"}) {
        const std::wstring s(sample);
        int start = -1, length = -1;
        // The signs are tested before the casts, and the sum is taken in size_t, where two ints
        // cannot overflow.
        if (CSymbolDetect::detectSymbol(rules, s, start, length))
            check(start >= 0 && length >= 0 && static_cast<size_t>(start) + static_cast<size_t>(length) <= s.size());
        std::wstring type, format, extra = L"x";
        check(CSymbolDetect::detectFormat(rules, s, type, format, extra));
        check(extra.empty());
    }
    return 0;
}
