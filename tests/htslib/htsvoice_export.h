// Test-side exporter of a loaded voice to the single-file voice format of the reference engine, so
// that its durations and tracks can be compared with ours. Exports the first duration tree and, per
// state, the first tree of each stream, with the decoded distributions as they are in memory.
#pragma once

#include <string>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_model.h"

bool exportReferenceVoice(const tts::hts::_HTS_ModelSet& ms, const tts::hts::HTS_Global& global,
                          const std::string& path);
