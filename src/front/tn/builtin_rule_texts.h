// The rule texts compiled into the library, used when a front model carries none of its own.
#pragma once

#include <string_view>

namespace vyn::tts::Putonghua {

// The built-in symbol-detection rules (UTF-8).
std::string_view builtinSymbolRules();

}  // namespace vyn::tts::Putonghua
