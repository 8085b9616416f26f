/*
 * Applies the compiled symbol rules to wide text: detectSymbol locates a run of symbols and
 * detectFormat classifies a text by the first pattern found in it. Both work only on their
 * arguments and keep nothing between calls.
 */
#include "front/tn/symbol_detect.h"

namespace vyn::tts::Putonghua {

bool CSymbolDetect::detectSymbol(const NSymbol::CSymbolDetectRules& rules, const std::wstring& text, int& start,
                                 int& length) {
    const vyn::cmn::CRegexp& symbols = rules.getRegexp(L"REGEXP_ALLSYMBOL", 0);
    if (!symbols.compiled()) return false;
    vyn::RegExp::match_result m;
    if (!symbols.match(text.c_str(), &m)) return false;
    start = m.substart(0);
    length = m.sublength(0);
    return true;
}

bool CSymbolDetect::detectFormat(const NSymbol::CSymbolDetectRules& rules, const std::wstring& text,
                                 std::wstring& type, std::wstring& format, std::wstring& extra) {
    extra.clear();
    // Entries and their patterns are tried in stored order, so the first hit wins even where a
    // later pattern would cover more of the text.
    for (const NSymbol::TSymbolDetectRule& rule : rules.getRules(L"REGEXP_STRICT")) {
        for (size_t i = 0; i < rule.patterns.size(); ++i) {
            const vyn::RegExp::regexp& pattern = *rule.patterns[i];
            if (!pattern.compiled()) break;  // hides the rule's later patterns, not the later rules
            if (pattern.match(text.c_str())) {
                type = rule.type;
                format = i < rule.formats.size() ? rule.formats[i] : std::wstring();
                return true;
            }
        }
    }
    // Finding nothing is no failure: the caller recognises it by the empty type, not by the
    // result.
    type.clear();
    format.clear();
    return true;
}

}  // namespace vyn::tts::Putonghua
