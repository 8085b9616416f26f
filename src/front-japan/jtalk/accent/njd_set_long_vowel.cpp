/*
 * A pass with an empty body: it never touches its argument, so null is accepted.
 */
#include "front-japan/jtalk/accent/njd_set_long_vowel.h"

void njd_set_long_vowel(NJD*) {}
