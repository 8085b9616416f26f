// Long vowels stay written as "ー": the pass leaves the list as it is.
#pragma once

#include "front-japan/jtalk/njd/njd.h"

void njd_set_long_vowel(NJD* njd);
