/*
 * Hands out the rule text from a global array, without copying it.
 */
#include "front/g2p/g2p.h"

extern const char kBuiltinPolyphoneRules[];

namespace g2p {

const char* builtin_polyphone_rules() { return kBuiltinPolyphoneRules; }

}  // namespace g2p
