// English words of Japanese text: respelled, then analysed by the process-wide English voice.
#include "front-japan/jtalk/jpcommon/eng_parse.h"

#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-english/eng_preprocess.h"

namespace {
// Room for the number of words of each token, as the English front end fills it.
constexpr int kTokenEntries = 1000;
// The English front end's mode that yields phone-info records.
constexpr char kPhoneInfoMode = 99;
}  // namespace

char** eng_parse(const char* text, int* count) {
    if (count) *count = 0;
    if (!text || !count || !getEngV()) return nullptr;
    std::string respelled = text;
    eng_preprocess(respelled, 'j');
    std::vector<int> tokenWords(kTokenEntries, 0);
    int tokenCount = 0;
    return Flite_HTS_Engine_synthesize(nullptr, respelled.c_str(), count, tokenWords.data(), &tokenCount,
                                       kPhoneInfoMode);
}
