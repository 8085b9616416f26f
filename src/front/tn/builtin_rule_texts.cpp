/*
 * Exposes the linked-in symbol rule text as a view over static storage, without copying it.
 */
#include "front/tn/builtin_rule_texts.h"

extern const char tts_builtin_symbol_rules[];
extern const unsigned long tts_builtin_symbol_rules_size;

namespace vyn::tts::Putonghua {

std::string_view builtinSymbolRules() { return {tts_builtin_symbol_rules, tts_builtin_symbol_rules_size}; }

}  // namespace vyn::tts::Putonghua
