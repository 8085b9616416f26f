// Where the Mandarin driver's text may be cut into pieces that it analyses one after another into the
// labels of the whole text, and how their labels join.
//
// Mandarin text (every language code but 'e'): the driver ends a sentence, with a "sil" record, at a
// run of 。！？ and analyses the sentences apart; a cut falls right after such a run that lies between
// two Han characters (control characters, which the driver drops, may follow the run), so both pieces
// hold Han text and take the driver's Mandarin road as the whole text does, and no number, Latin word
// or quotation is cut. The two pieces' labels join into one "sil" between them.
// English text ('e'): the English front end splits its text into sentences at a full stop after a word
// without digits or capitals and labels them apart; a cut falls after such a stop when a blank and a
// capital letter follow and the word before it is of lowercase letters. Labels join as they are.
// A text with markup ('<' anywhere) is never cut. A sentence longer than kLongPiece bytes is cut at a
// clause mark (，；、：, or ", ") or, failing that, between two Han characters or two lowercase words:
// there the labels change, as if the host had passed the pieces one by one.
#pragma once

#include "wrapper/stages.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

// The cutters of the two rules above.
std::unique_ptr<TextCutter> makeMandarinCutter();
std::unique_ptr<TextCutter> makeEnglishCutter();

// Appends the labels of a Mandarin piece to those before it: a piece ending in "sil" and a piece
// starting with "sil" share one "sil", which names the phones on both sides.
void joinMandarinPieces(std::vector<std::string>& labels, std::vector<std::string>& piece);

// The Mandarin driver `driver` with the piece rules above.
std::unique_ptr<FrontEnd> withSentencePieces(std::unique_ptr<FrontEnd> driver);

}  // namespace tts
