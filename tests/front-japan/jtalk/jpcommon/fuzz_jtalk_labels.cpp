// Feature strings from arbitrary bytes (one per line) through the word list, every pass and the label
// writer, with a stand-in English front end: no crash, and every label ends in the utterance's counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front-japan/jtalk/accent/njd_set_accent_phrase.h"
#include "front-japan/jtalk/accent/njd_set_accent_type.h"
#include "front-japan/jtalk/accent/njd_set_long_vowel.h"
#include "front-japan/jtalk/accent/njd_set_unvoiced_vowel.h"
#include "front-japan/jtalk/jpcommon/jpcommon.h"
#include "front-japan/jtalk/jpcommon/njd2jpcommon.h"
#include "front-japan/jtalk/njd/mecab2njd.h"
#include "front-japan/jtalk/njd/njd_set_digit.h"
#include "front-japan/jtalk/njd/njd_set_pronunciation.h"

namespace {

// Two phones per English text, the second an English pause, and the name of one record too long.
char** englishStub(const char* text, int* count) {
    const char* names[2] = {"eng_abcdefghijklmnopqrstuvwxyz ;--;syl;  ;  ;  ;   ;", "eng_sp ;--;   ;  ;  ;  ;   ;"};
    *count = text && *text ? 2 : 0;
    if (!*count) return nullptr;
    auto** records = static_cast<char**>(std::calloc(6, sizeof(char*)));
    for (int i = 0; i < 2; ++i) {
        records[i] = static_cast<char*>(std::malloc(std::strlen(names[i]) + 1));
        std::strcpy(records[i], names[i]);
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> features;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = bytes.find('\n', start);
        features.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    NJD njd;
    mecab2njd(&njd, features);
    njd_set_pronunciation(&njd);
    njd_set_digit(&njd);
    njd_set_accent_phrase(&njd);
    njd_set_accent_type(&njd);
    njd_set_unvoiced_vowel(&njd);
    njd_set_long_vowel(&njd);
    JPCommon jpcommon;
    njd2jpcommon(&jpcommon, &njd);
    JPCommon_make_label_with(&jpcommon, englishStub);
    const int n = JPCommon_get_label_size(&jpcommon);
    const std::string* labels = JPCommon_get_label_feature(&jpcommon);
    if (n != 0 && n < 3) __builtin_trap();
    for (int i = 0; i < n; ++i) {
        const std::size_t k = labels[i].rfind("/K:");
        if (k == std::string::npos || labels[i].substr(k) != labels[0].substr(labels[0].rfind("/K:")))
            __builtin_trap();
    }
    return 0;
}
