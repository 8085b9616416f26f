/*
 * Exposes the linked-in rule text as a view; its length comes from a separate symbol, not a
 * terminator.
 */
#include "front/tn/builtin_normalization_rules.h"

extern const char tts_builtin_normalization_rules[];
extern const unsigned long tts_builtin_normalization_rules_size;

namespace vyn::tts::Putonghua {

std::string_view builtinNormalizationRules() {
    return {tts_builtin_normalization_rules, tts_builtin_normalization_rules_size};
}

}  // namespace vyn::tts::Putonghua
