// Devoiced vowels: "’" after each mora whose vowel is devoiced.
#pragma once

#include "front-japan/jtalk/njd/njd.h"

// Rewrites every pron; a pron with text outside the mora list stops the pass with a warning, leaving
// that word and the rest as they were.
void njd_set_unvoiced_vowel(NJD* njd);
