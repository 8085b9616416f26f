// FastSpeech features: full-context labels of one utterance turned into integer records, one per phone
// (phone id, tone id), a boundary record behind a phone that closes a syllable ("-"), a word or accent
// phrase ("*"), a phrase or breath group ("#") or the sentence ("/"), and an end record ("~").
//
// Each language has its own phone and tone tables; ids are positions in those lists. The builders
// append to the caller's records. A label that lacks a delimiter its builder needs is skipped, and a
// phone whose name or tone is not in the tables gets no record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FastSpeechFeat {
    int32_t reserved = 0;
    int32_t phone_id = 0;
    int32_t tone_id = 0;
};

inline bool operator==(const FastSpeechFeat& a, const FastSpeechFeat& b) {
    return a.reserved == b.reserved && a.phone_id == b.phone_id && a.tone_id == b.tone_id;
}

// Mandarin labels (English phones written "eng_..."); always ends with the end record (0, 1, 8).
void gen_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats);
// English full-context labels (the part after the phone-info record).
void gen_eng_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats);
// Japanese labels. Writes "yes " to standard output when it takes back a boundary record.
void gen_japan_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats);
// Korean labels; the first and the last label (the silences) are not read.
void gen_korea_fastspeech_feat(const std::vector<std::string>& labels, std::vector<FastSpeechFeat>& feats);

// Id of a key in a language's tables ('c', 'e', 'j', 'k'), -1 when absent.
int fastspeechPhoneId(char language, const std::string& phone);
int fastspeechToneId(const std::string& tone);
