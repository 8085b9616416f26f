// Parsing rule texts in tests, with what the parser wrote on standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/symbol_rules.h"

namespace tn_test {

// Parses the text into rules and returns the messages printed while doing so.
inline std::string parseNormalization(const std::wstring& text,
                                      vyn::tts::Putonghua::NNormalization::CNormalizationRules& rules) {
    testing::internal::CaptureStderr();
    vyn::cmn::inputcharstream<wchar_t> in(text);
    rules.initialize(in);
    return testing::internal::GetCapturedStderr();
}

// Parses the symbol-detection text; the parse result.
inline bool parseSymbols(const std::wstring& text, vyn::tts::Putonghua::NSymbol::CSymbolDetectRules& rules) {
    vyn::cmn::inputcharstream<wchar_t> in(text);
    return rules.initialize(in);
}

}  // namespace tn_test
