// The normalisation rule text compiled into the library, used when a front model carries none.
#pragma once

#include <string_view>

namespace vyn::tts::Putonghua {

// The built-in normalisation rules (UTF-8).
std::string_view builtinNormalizationRules();

}  // namespace vyn::tts::Putonghua
