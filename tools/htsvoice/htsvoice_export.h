// Export of a loaded HMM voice (its decoded distributions as the engine holds them in memory) to the
// single-file voice format 1.0 read by the reference HMM engine, so that the reference can run on
// exactly our tables: its durations and tracks then differ from ours only by the engines' own work.
// Exports the duration tree and, per state, the tree of each stream that our lookup takes (the first
// one serving the state); questions get the names "Q0", "Q1", ...
#pragma once

#include <string>

#include "htslib/hts_engine_data.h"
#include "htslib/hts_model.h"

namespace tts::htsvoice {

struct ExportOptions {
    std::string fullcontextFormat = "HTS_TTS_ENG";
    std::string fullcontextVersion = "1.0";
    // OPTION[MCP]; empty: the voice's own, "ALPHA=a" and for an LSP voice (stage above 0)
    // ",GAMMA=s,LN_GAIN=0|1" (the reference engine names the filter stage GAMMA), so that the reference
    // engine can also render the voice.
    std::string spectrumOption;
};

// False when a model lacks a tree for a state or the file cannot be written.
bool exportReferenceVoice(const tts::hts::_HTS_ModelSet& ms, const tts::hts::HTS_Global& global,
                          const std::string& path, const ExportOptions& options = {});

}  // namespace tts::htsvoice
