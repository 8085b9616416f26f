// Readings for words the dictionary left without one, pause words, and the auxiliary-verb endings.
#pragma once

#include "front-japan/jtalk/njd/njd.h"

// Words with no morae get their reading from the kana table (letters and kana) or become a pause
// word "、"; then "ウ" after a verb becomes "ー", and "です"/"ます" before "？" get "デス"/"マス".
void njd_set_pronunciation(NJD* njd);
