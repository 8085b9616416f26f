// Accent types: where each accent phrase's pitch falls, held in the acc of its first (top) word.
#pragma once

#include "front-japan/jtalk/njd/njd.h"

// Moves each phrase's accent by the chain rules of its following words and by the numeral rules.
void njd_set_accent_type(NJD* njd);
