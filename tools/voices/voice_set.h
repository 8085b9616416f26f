// The built-in voice set: the files that ttsengine-voicebuild writes into one directory.
#pragma once

#include <string>

namespace tts::voices {

// Writes mandarin.front, mandarin.acoustic, english.front, english.acoustic and english-hmm.front into
// `dir` (which must exist) from the Mandarin dictionary file. False (with a reason) on any failure.
bool writeVoiceSet(const std::string& dictionaryPath, const std::string& dir, std::string* error);

}  // namespace tts::voices
