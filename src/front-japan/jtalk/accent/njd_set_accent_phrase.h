// Accent phrases: whether each word continues the accent phrase of the word before it.
#pragma once

#include "front-japan/jtalk/njd/njd.h"

// Fills every undecided chain_flag (below 0) after the head from part-of-speech rules; flags already 0
// or 1 and the head's stay as they are.
void njd_set_accent_phrase(NJD* njd);
