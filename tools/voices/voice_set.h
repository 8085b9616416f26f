// The built-in voice set: the files that ttsengine-voicebuild writes into one directory.
#pragma once

#include <string>

namespace tts::voices {

// Writes mandarin.front, mandarin.acoustic, english.front, english.acoustic, english-hmm.front,
// japanese.acoustic and korean.acoustic into `dir` (which must exist) from the Mandarin dictionary file.
// Each weights file named (trained neural model data, plain or one zstd frame) gives its voice those
// networks instead of the seeded ones; an empty name keeps the seeded voice.
struct TrainedWeights {
    std::string mandarin;
    std::string english;
    std::string japanese;
};

// False (with a reason) on any failure.
bool writeVoiceSet(const std::string& dictionaryPath, const std::string& dir, std::string* error,
                   const TrainedWeights& weights = {});

}  // namespace tts::voices
