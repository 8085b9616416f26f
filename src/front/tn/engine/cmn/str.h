// The wide-string toolbox: encodings and conversions, and the small wide-string operations.
#pragma once

#include "front/tn/engine/cmn/str_encoding.h"
#include "front/tn/engine/cmn/str_wide.h"
