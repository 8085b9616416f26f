// Reading of numerals: place units or digit by digit, the decimal point, counters and day names.
#pragma once

#include "front-japan/jtalk/njd/njd.h"

void njd_set_digit(NJD* njd);
