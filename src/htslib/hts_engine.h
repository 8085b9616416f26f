// The per-voice engine record and the segment driver.
#pragma once

#include <string>
#include <vector>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_gstream.h"
#include "htslib/hts_label.h"
#include "htslib/hts_model.h"
#include "htslib/hts_pstream.h"
#include "htslib/hts_sstream.h"
#include "htslib/hts_vocoder.h"

namespace tts::hts {

struct _HTS_Engine {
    HTS_Global* global{};
    _HTS_ModelSet* ms{};
    _HTS_Label label{};
    _HTS_SStreamSet sss{};
    _HTS_PStreamSet pss{};
    _HTS_GStreamSet gss{};
};

void HTS_Engine_initialize(_HTS_Engine* engine, int);
bool HTS_Engine_load_label_from_string_list(_HTS_Engine* engine, const char* const* lines, int count);
bool HTS_Engine_create_sstream(_HTS_Engine* engine);
bool HTS_Engine_create_pstream(_HTS_Engine* engine);
bool HTS_Engine_create_gstream(_HTS_Engine* engine, _HTS_Vocoder& vocoder);
// Empties the per-segment records; the links to the voice's settings and model set stay.
void HTS_Engine_refresh(_HTS_Engine* engine);

// Renders labels first..last (inclusive) into the engine's generated set. False, with a message and
// no samples (total_nsample 0), when any step fails.
bool hts_synthesis(std::vector<std::string> labels, int first, int last, float speed, _HTS_Engine*& engine,
                   _HTS_Vocoder& vocoder);
void write_log(_HTS_Engine*& engine, std::string prefix, int, float);

}  // namespace tts::hts
