// The steps of one analysis that work on the driver's own tables and lists: finishing the alignment,
// the erhua correction of syllable counts, the break fields of the record list, the closing silence
// and the labels, the forced-normalisation test and the user-dictionary lines.
#pragma once

#include <string>
#include <vector>

#include "front/interface/input_filter.h"
#include "front/interface/xlab.h"
#include "front/utils/core_types.h"

namespace rnn_cws {
class cws_model;
}

namespace front {

// The one label of an English voice whose request has no English text.
extern const char* const kDefaultEnglishLabel;

// Drops the entries of discarded characters (-3); a character the normaliser inserted (-2) takes the
// position of the entry before it, or, at the start of the table, of the first entry after it that
// has a position (0 when none has).
void finish_alignment(Alignment& alignment);

// Lowers each piece's syllable count by the "儿" of the piece that the pronunciation merged into the
// syllable before (syllable code 83). The pieces' "儿" are matched in order against those of the
// words; a "儿" without a counterpart in the words is not merged.
void erhua_correction(const std::vector<std::string>& piece_texts, std::vector<int>& syllable_counts,
                      const std::vector<std::vector<core_type::word>>& sentences);

// With two or more records: an empty break time of the last record takes the previous one's, an
// empty break strength the previous one's when that is not empty.
void propagate_break_fields(std::vector<Xlab>& records);

// Ends a non-English voice's list: the leading silence takes the document's break settings, a
// closing "pau" or "eng_sp" becomes "sil" and a list that does not end in "sil" gets one; then the
// break fields, the three fill passes and one label per record, appended to `labels`.
void finish_records(std::vector<Xlab>& records, const std::string& document_break_strength,
                    const std::string& document_break_time, std::vector<std::string>& labels);

// True for text that names a time of day in full-width letters and digits ("ＰＭ３"), which is
// normalised even without a CJK character.
bool matches_forced_normalisation(const std::wstring& text);

// One user-dictionary line: stripped and cut at runs of blanks; one or two pieces go to the
// segmenter, whose verdict is returned; none or more than two are refused.
bool add_user_word(rnn_cws::cws_model& segmenter, const std::string& line);
// Replaces the whole user dictionary by the lines of `text` and opens it: 0 when every line was
// accepted, -1 when any was refused (the others are still added).
int add_user_dict(rnn_cws::cws_model& segmenter, const std::string& text);

}  // namespace front
