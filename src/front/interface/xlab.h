// Context records: one per phone or pause of a request, filled from the word lists of the Mandarin
// stages and the English front end's phone records, completed by three passes over the whole list and
// written out as one full-context label each.
//
// Levels of units: 0 phone, 1 syllable, 2 prosodic word, 3 prosodic phrase, 4 intonational phrase,
// 5 sentence. A record's break level is the strength of the boundary after its phone: a unit of level
// L ends at a phone whose break level is L or more; -1 ends nothing, not even the phone itself.
// Pause records ("sil", "pau", "eng_sil", "eng_sp") are skipped by every count; their integers stay -1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "front/interface/xlab_record.h"
#include "front/utils/core_types.h"

namespace front {

bool is_pause_phone(std::string_view phone);

// Appends the records of one Mandarin fragment: one per phoneme, a "pau" after a word with boundary
// code 2 or 13 and a "sil" after one with code 3.
void getChsXlabs(std::vector<std::vector<core_type::word>>& sentences, std::vector<Xlab>& records);

// Appends one record per phoneme of `words`, reading the English phone-info record entries[n] for
// the n-th phoneme; `entry_count` bounds the entries read (phonemes beyond it are skipped).
void getEngXlabs(std::vector<core_type::word> words, std::vector<Xlab>& records, char** entries,
                 size_t entry_count);

// The three passes, run in this order over a request's whole list.
void fillPhoInformation(std::vector<Xlab>& records);
void fillLocationInformation(std::vector<Xlab>& records);
void fillToneInformation(std::vector<Xlab>& records);

}  // namespace front
