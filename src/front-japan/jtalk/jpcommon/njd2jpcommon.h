// The finished word list into the label builder.
#pragma once

#include "front-japan/jtalk/jpcommon/jpcommon.h"
#include "front-japan/jtalk/njd/njd.h"

// Appends one JPCommonNode per word with label-level names; unknown names warn and take "その他"
// (part of speech) or "*".
void njd2jpcommon(JPCommon* jpcommon, const NJD* njd);
