// Parsing rule texts in tests, with what the parser wrote on standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/normalization_rules.h"

namespace tn_test {

// Parses the text into rules and returns the messages printed while doing so.
inline std::string parseNormalization(const std::wstring& text,
                                      vyn::tts::Putonghua::NNormalization::CNormalizationRules& rules) {
    testing::internal::CaptureStderr();
    vyn::cmn::inputcharstream<wchar_t> in(text);
    rules.initialize(in);
    return testing::internal::GetCapturedStderr();
}

}  // namespace tn_test
