// English words inside the Mandarin driver: the per-byte SSML list the English front end takes, and
// the conversion of its phone records into context records.
#pragma once

#include <string>
#include <vector>

#include "front-english/ssml_info.h"
#include "front/utils/core_types.h"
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

// English fragment of a Mandarin or HMM voice (`lang` is the voice language): preprocessed, analysed
// by the English front end and appended to `records` as context records. A fragment with SSML records
// carries them to the English front end; one without takes the plain path.
void english_fragment_records(const core_type::fragment& fragment, char lang, std::vector<Xlab>& records);

// The English text of an English voice's request, gathered fragment by fragment, with its per-byte
// SSML list when the request was SSML.
class EnglishVoiceText {
public:
    EnglishVoiceText() = default;
    ~EnglishVoiceText();
    EnglishVoiceText(const EnglishVoiceText&) = delete;
    EnglishVoiceText& operator=(const EnglishVoiceText&) = delete;

    // Preprocesses the fragment and keeps its text (fragments are joined by a blank).
    void add(const core_type::fragment& fragment);
    bool empty() const { return text_.empty(); }

    // Cuts the kept text into sentences and appends, per sentence, the English front end's labels
    // and context records; the first record takes the document's break strength and time. Nothing
    // is appended when no text was kept.
    void labels(const std::string& document_break_strength, const std::string& document_break_time,
                std::vector<std::string>& labels, std::vector<Xlab>& records);

private:
    std::string text_;
    SSMLInfoStruct* list_ = nullptr;  // owned; one node per byte of text_ for SSML input
    bool ssml_ = false;
};

}  // namespace front
