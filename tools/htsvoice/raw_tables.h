// The distributions of a converted voice before 8-bit quantisation, as a file of floats beside the
// voice, and their overlay on a loaded voice: measuring the voice with the tables it was converted to
// tells the quantisation's loss apart from the conversion's.
#pragma once

#include <string>

#include "htslib/hts_model.h"
#include "writers/hts_voice_writer.h"

namespace tts::htsvoice {

// Every distribution row of the duration model, the spectrum stream and the log-F0 stream, in that
// order and in tree order, as little-endian f32. False when the file cannot be written.
bool writeRawTables(const tts::tools::HtsVoiceData& voice, const std::string& path);

// Replaces the decoded rows of a loaded voice with those of the file; false with a message when its
// size does not fit the voice's tables (then nothing is replaced).
bool overlayRawTables(tts::hts::_HTS_ModelSet& ms, const std::string& path, std::string& error);

}  // namespace tts::htsvoice
