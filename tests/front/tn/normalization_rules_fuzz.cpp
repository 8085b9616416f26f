// Reads arbitrary normalisation rule text, then evaluates every rule it kept over a few pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/normalization_rules.h"
#include "fuzz_text.h"

using vyn::tts::Putonghua::CTextPiece;
using namespace vyn::tts::Putonghua::NNormalization;

namespace {

// Trapping kills the process, which libFuzzer records as a crash together with the input; unlike
// assert, it still works when NDEBUG is defined.
void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = tn_fuzz::decode(data, size);
    CNormalizationRules rules;
    vyn::cmn::inputcharstream<wchar_t> in(text);
    // Parsing has to succeed for any text at all, so malformed rules may only go missing from the
    // result, not make it fail.
    check(rules.initialize(in));

    // The mix covers a typed piece, a wholly empty one and plain ones. Evaluating at p = 0 and p =
    // 3 makes conditions that look at neighbours reach past both ends.
    const std::vector<CTextPiece> pieces = {
        {L"１２：３０", L"time", L"", L"", L""}, {L"", L"", L"", L"", L""}, {L"中文ａ", L"", L"", L"", L""}, {L"x", L"", L"", L"", L""}};
    const auto evaluateAll = [&](const std::vector<TNormalizationRule>& list, int expectedKind) {
        for (const TNormalizationRule& rule : list) {
            // Interpret rules carry kind 3 and format rules kind 4.
            check(rule.condition != nullptr && !rule.result.empty() && rule.kind == expectedKind);
            for (int p = 0; p < static_cast<int>(pieces.size()); ++p) rule.condition->evaluate(pieces, p, 0);
        }
    };
    for (const auto& [type, list] : rules.interpretRules) evaluateAll(list, 3);
    for (const auto& [name, sections] : rules.formatRules) {
        for (const TNormalizationRuleWithName& section : sections) {
            check(section.wholeMatch != nullptr);
            for (const CTextPiece& piece : pieces) section.wholeMatch->match(piece.text.c_str());
            evaluateAll(section.rules, 4);
        }
    }
    return 0;
}
