// Where Japanese and Korean text may be cut into pieces that the front end analyses one after another,
// and how the labels of consecutive pieces join.
//
// A cut falls right after a run of sentence ends (Japanese 。！？ ! ?; Korean . ? ! 。！？ and line
// breaks), blanks and line breaks among them, that follows a character of the language's own script
// (kana or kanji; Hangul or Hanja), with the closing brackets and blanks after the run, when a
// character of that script comes next (an opening bracket may come first). A line break thus cuts as
// the front end reads it: dropped in Japanese, a sentence end in Korean. So no number ("3.14", "1,000", "１，０００"), Latin word or
// quotation in Latin letters is ever cut. A piece longer than kLongPiece bytes is cut at its last
// clause mark (、，, ；; ：:) that does not stand inside a number, failing that at its last character
// boundary outside a number or Latin word, failing that at its last character boundary.
//
// Each piece is analysed as an utterance of its own, so the fields that count over the utterance count
// over the piece: in Japanese labels the breath group's, accent phrase's and mora's positions in the
// utterance (the last three pairs of /I:) and the utterance's sizes (/K:); in Korean labels every
// field over the utterance (the syllable's, word's and intonation phrase's positions, classes and
// counts in it). The join gives every other field as the analysis of the whole text does: the
// silences at the two pieces' sides become one pause, whose label, like those of the phones beside it
// and the neighbouring words, accent phrases and breath groups, names what lies on the other side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wrapper/stages.h"

namespace frontjk {

// The cutter of `language` ('j' Japanese, any other code Korean).
std::unique_ptr<tts::TextCutter> makeJapaneseKoreanCutter(char language);

// Appends the labels of the next piece (`piece`, emptied) to those of the text before it (`labels`).
// Only labels of the piece before change, never their number; a piece with nothing to say (its single
// silence label) adds nothing after other labels.
void joinJapanesePieces(std::vector<std::string>& labels, std::vector<std::string>& piece);
void joinKoreanPieces(std::vector<std::string>& labels, std::vector<std::string>& piece);

}  // namespace frontjk
