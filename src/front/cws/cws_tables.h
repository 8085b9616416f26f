// Built-in tables of the word segmenter: sentence-ending punctuation, part-of-speech tags (output
// classes), the toneless pinyin inventory and the tone marks.
#pragma once

#include <array>
#include <cstddef>

namespace rnn_cws {

constexpr size_t kSentencePuncCount = 9;
constexpr size_t kPosTagCount = 65;
constexpr size_t kSyllableCount = 411;
constexpr int kClassW = 61;    // "w", punctuation
constexpr int kClassN = 27;    // "n", also every user word
constexpr int kClassDef = 65;  // "def", the text of an SSML w element
constexpr int kErhuaSyllable = 83;  // "er_"

extern const std::array<const char*, kSentencePuncCount> kSentencePuncs;
extern const std::array<const char*, kPosTagCount> kPosTags;
extern const std::array<const char*, kSyllableCount> kSyllables;
extern const std::array<const char*, 6> kToneMarks;

}  // namespace rnn_cws
