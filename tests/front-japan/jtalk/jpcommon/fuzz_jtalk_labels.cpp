// Feature strings from arbitrary bytes (one per line) through the word list, every pass and the label
// writer, with a stand-in English front end: no crash, and every label ends in the utterance's counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../../fuzz_lines.h"
#include "front-japan/jtalk/jpcommon/jpcommon.h"
#include "front-japan/jtalk/jpcommon/njd2jpcommon.h"
#include "front-japan/jtalk/open_jtalk.h"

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
    const std::vector<std::string> features =
        fuzzlines::split_lines(std::string_view(reinterpret_cast<const char*>(data), size));
    NJD njd;
    Open_JTalk_run_passes(&njd, features);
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
