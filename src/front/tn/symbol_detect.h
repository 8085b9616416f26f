// Finding runs of symbols in Chinese text and telling what kind of expression a run is, by the
// symbol-detection rules.
#pragma once

#include <string>

#include "front/tn/symbol_rules.h"

namespace vyn::tts::Putonghua {

class CSymbolDetect {
public:
    // The leftmost match of the rules' REGEXP_ALLSYMBOL pattern in text: its start and length in
    // characters. False, leaving both untouched, when there is none or the pattern is unusable.
    static bool detectSymbol(const NSymbol::CSymbolDetectRules& rules, const std::wstring& text, int& start,
                             int& length);
    // The type of the first REGEXP_STRICT entry with a pattern found in text, and the format of that
    // pattern; both empty when none matches. extra is always emptied. Always true.
    static bool detectFormat(const NSymbol::CSymbolDetectRules& rules, const std::wstring& text, std::wstring& type,
                             std::wstring& format, std::wstring& extra);
};

}  // namespace vyn::tts::Putonghua
