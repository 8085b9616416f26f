// The front model container of the built-in voices: the built-in character conversion table and rule
// texts, a segmenter whose lexicon is the Mandarin dictionary, a CRF phrasing model of a few
// hand-set features, and the pronunciation dictionary with the built-in polyphone rules.
#pragma once

#include <string>
#include <vector>

#include "mandarin_dictionary.h"

namespace tts::voices {

// The container version the builder writes (normalisation with classifier part, CRF phrasing,
// pronunciation with rules).
inline constexpr const char* kFrontModelVersion = "v2.0.0";

// The punctuation the segmenter's lexicon tags "w".
const std::vector<std::string>& lexiconPunctuation();

// The whole container, zstd-wrapped when `zstd` is set. False (with a reason) when a dictionary entry
// does not fit the writers (an unknown syllable or tag, duplicate words).
bool buildFrontModel(const MandarinDictionary& dict, bool zstd, std::vector<char>& out, std::string* error);

}  // namespace tts::voices
