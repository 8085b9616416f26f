// Twins of question patterns: where our labels write a context differently from the labels a voice was
// trained on, a question gets a second pattern in our form beside its own, so that it answers our labels
// as it answered the voice's.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tts::htsvoice {

// English labels: patterns that ask "0" for a missing previous or next syllable, word or phrase, with
// the "x" that our English labels write there.
const std::vector<std::pair<std::string, std::string>>& missingNeighbourTwins();

// Japanese labels: the Japanese phone that stands for each English phone ("eng_" + name) that our
// Japanese labels carry for English words; "sp" (the English pause) stands for "pau".
const std::vector<std::pair<std::string, std::string>>& englishPhoneStandIns();

// The twins of one pattern of a question asked of Japanese labels, in our form:
// - "*-V/H:*" (the pause flag before the next accent phrase, written after a "-") becomes "*_V/H:*",
//   the "_" with which our labels write that field;
// - a phone pattern ("P^*", "*^P-*", "*-P+*", "*+P=*", "*=P/A:*") gets the same pattern for every
//   English phone that stands in for P.
// Empty when the pattern needs no twin.
std::vector<std::string> japaneseTwins(const std::string& pattern);

// A pattern of the /A: fields (the mora's distance from the accent nucleus "*/A:V+*", its position in
// the accent phrase "*+V+*", its position from the phrase's end "*+V/B:*"; V an integer that may hold
// "?") for a voice whose labels counted the mora's position `offset` higher than ours (the first two
// fields higher by it, the third lower): the explicit patterns, in our count, of every value in -50..50
// that V matches. Other patterns, or offset 0: the pattern itself.
std::vector<std::string> shiftedMoraPosition(const std::string& pattern, int offset);

}  // namespace tts::htsvoice
