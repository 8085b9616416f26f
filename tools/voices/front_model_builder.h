// The front model container of the built-in voices: the built-in character conversion table and rule
// texts, the trained segmenter when the dictionary carries one (else a seeded segmenter whose lexicon
// is the Mandarin dictionary), the trained CRF phrasing model when the dictionary carries one (else one
// of a few hand-set features), and the pronunciation
// dictionary with the built-in polyphone rules and the trained polyphone classifiers when the
// dictionary carries them; the normalisation block carries the trained number classifiers when the
// dictionary carries them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mandarin_dictionary.h"
#include "writers/crf_block_writer.h"
#include "writers/cws_block_writer.h"
#include "writers/maxent_blob_writer.h"

namespace tts::voices {

// The container version the builder writes (normalisation with classifier part, CRF phrasing,
// pronunciation with rules).
inline constexpr const char* kFrontModelVersion = "v2.0.0";

// The punctuation the segmenter's lexicon tags "w".
const std::vector<std::string>& lexiconPunctuation();

// Reads the trained segmenter's text (tools/train/mandarin_front/train_segmenter.py) into a segmenter
// block: dimensions, quantised embedding, output layer, both GRU cells, vocabulary and lexicon; the
// punctuation of lexiconPunctuation() is added as "w" where the lexicon lacks it. False (with the
// line number and a reason) on a malformed line, a missing or wrongly sized array, a vocabulary row or
// a code out of range, an unknown tag, or a word listed twice.
bool parseTrainedSegmenter(std::string_view text, tts::tools::CwsBlock& block, std::string* error);

// Reads the trained polyphone classifiers' text (tools/train/mandarin_front/train_polyphones.py) into
// classifier blobs: one per character, its classes (toned syllables of `inventory`) in the given order,
// its features in order of first appearance. False (with the line number and a reason) on a malformed
// line, a weight before its character's classes or of an unknown class, a template that is not one of
// the pronunciation stage's, a value longer than 127 bytes, a character named twice, or more than 127
// classes.
bool parsePolyphoneClassifiers(std::string_view text, const std::vector<std::string>& inventory,
                               std::vector<tts::tools::MaxentBlob>& out, std::string* error);

// Reads the trained phrasing model's text (tools/train/mandarin_front/train_phrasing.py) into CRF model
// parts: classes, unigram templates, the transition weights and one weight per class of each feature.
// False (with the line number and a reason) on a malformed line, fewer than 2 or more than 16
// classes, a template that is not a unigram one, a transition or feature of the wrong size, a feature
// listed twice or before the classes, or no template.
bool parsePhrasingModel(std::string_view text, tts::tools::CrfModelParts& out, std::string* error);

// Reads the trained number classifiers' text (tools/train/mandarin_front/train_numbers.py) into
// classifier blobs: one per classifier ("time", "fraction", "number1" or "number2"), its classes in the
// given order, its features in order of first appearance. False (with the line number and a reason) on
// a malformed line, an unknown classifier or one named twice, an empty or repeated class or more than
// 127, a weight before its classifier's classes or of an unknown class, a template that is not one of
// the normaliser's, a value longer than 127 bytes, a weight listed twice, or more than 127 weights of
// one predicate.
bool parseNumberClassifiers(std::string_view text, std::vector<tts::tools::MaxentBlob>& out, std::string* error);

// The whole container, zstd-wrapped when `zstd` is set. False (with a reason) when a dictionary entry
// does not fit the writers (an unknown syllable or tag, duplicate words).
bool buildFrontModel(const MandarinDictionary& dict, bool zstd, std::vector<char>& out, std::string* error);

}  // namespace tts::voices
