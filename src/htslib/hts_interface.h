// Loading and release of an HMM voice from its voice data (the model data of the acoustic container).
#pragma once

#include <cstddef>

#include "common/cursor.h"
#include "htslib/hts_engine.h"

namespace tts::hts {

// Reads the whole voice data into global and ms and sets up the vocoder; the cursor is left behind
// the last distribution read. False, with a message, when the data is cut short, inconsistent or out
// of range: the voice must then not be used (free_hts still releases what was built).
bool init_hts(Cursor& cursor, HTS_Global& global, _HTS_ModelSet& ms, _HTS_Engine*& engine, _HTS_Vocoder& vocoder);
bool init_hts(const char* data, size_t length, HTS_Global& global, _HTS_ModelSet& ms, _HTS_Engine*& engine,
              _HTS_Vocoder& vocoder);
bool read_bin_trees(Cursor& cursor, _HTS_ModelSet& ms);
// One quantised matrix of rows x cols into out (row-pointer array over rows of floats).
bool readCompressData(float**& out, Cursor& cursor, int rows, int cols);
void free_hts(HTS_Global& global, _HTS_ModelSet& ms, _HTS_Engine*& engine, _HTS_Vocoder& vocoder);

}  // namespace tts::hts
