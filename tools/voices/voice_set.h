// The built-in voice set: the files that ttsengine-voicebuild writes into one directory.
#pragma once

#include <string>

namespace tts::voices {

// Writes mandarin.front, mandarin.acoustic, english.front, english.acoustic, english-hmm.front,
// japanese.acoustic and korean.acoustic into `dir` (which must exist) from the Mandarin dictionary file.
// With `mandarinWeights` (a file of trained neural model data, plain or one zstd frame) the Mandarin
// voice takes those networks instead of the seeded ones. False (with a reason) on any failure.
bool writeVoiceSet(const std::string& dictionaryPath, const std::string& dir, std::string* error,
                   const std::string& mandarinWeights = "");

}  // namespace tts::voices
