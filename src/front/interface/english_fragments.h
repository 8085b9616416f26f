// English words inside the Mandarin driver: the per-byte SSML list the English front end takes, and
// the conversion of its phone records into context records.
#pragma once

#include <string>
#include <vector>

#include "front-english/ssml_info.h"
#include "front/interface/xlab.h"
#include "front/utils/ssml_info.h"

namespace front {

// One zero-filled node per record, in order; each value is cut at a UTF-8 character boundary to fit
// its field and is always NUL-terminated. An empty record list gives no list (*list = nullptr). The
// nodes are malloc'ed; the English front end releases them.
void convert_ssml_info(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, SSMLInfoStruct** list);

// Groups the `count` phone records of the English front end into words (a word ends at a record
// holding ";pw;", "eng_sp" or "eng_sil"), appends their context records to `records`, and frees the
// output: the count + 4 entry strings (null ones skipped), the entry array and the token buffer.
int process_eng_xlabs(char** entries, int count, int* token_buffer, std::vector<Xlab>& records);

// English voice: appends, for each of the `count` full-context entries, the text after its first
// "AAA;" (an entry without it gives no label).
void append_english_labels(char* const* entries, int count, std::vector<std::string>& labels);

}  // namespace front
