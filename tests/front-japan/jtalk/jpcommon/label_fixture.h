// Utterances built from sequences of words, and a stand-in for the English front end with canned
// phone-info records.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front-japan/jtalk/jpcommon/jpcommon_label.h"

namespace jpcommon_test {

struct Word {
    const char* pron;
    int acc = 0;
    int chain_flag = 0;
    const char* pos = "名詞-普通名詞";
    const char* english = "";
    const char* ctype = "*";
    const char* cform = "*";
};

// Every text the stand-in was given, and the records it answers with (phone names only).
struct EnglishStub {
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
    static std::vector<std::string>& phones() {
        static std::vector<std::string> p = {"eng_hh", "eng_ax", "eng_sp", "eng_l"};
        return p;
    }
    static char** parse(const char* text, int* count) {
        texts().emplace_back(text);
        *count = static_cast<int>(phones().size());
        if (phones().empty()) return nullptr;
        auto** records = static_cast<char**>(std::calloc(phones().size() + 4, sizeof(char*)));
        for (std::size_t i = 0; i < phones().size(); ++i) {
            const std::string record = phones()[i] + " ;--;syl;  ;  ;  ;   ;";
            records[i] = static_cast<char*>(std::malloc(record.size() + 1));
            std::memcpy(records[i], record.c_str(), record.size() + 1);
        }
        return records;
    }
    static void reset(std::vector<std::string> canned = {"eng_hh", "eng_ax", "eng_sp", "eng_l"}) {
        texts().clear();
        phones() = std::move(canned);
    }
};

inline void push(JPCommonLabel& label, const Word& w) {
    JPCommonLabel_push_word_with(EnglishStub::parse, w.english, &label, w.pron, w.pos, w.ctype, w.cform, w.acc,
                                 w.chain_flag);
}

inline std::vector<std::string> labelsOf(const std::vector<Word>& words) {
    JPCommonLabel label;
    JPCommonLabel_initialize(&label);
    for (const Word& w : words) push(label, w);
    JPCommonLabel_make(&label);
    std::vector<std::string> out;
    const std::string* feature = JPCommonLabel_get_feature(&label);
    for (int i = 0; i < JPCommonLabel_get_size(&label); ++i) out.push_back(feature[i]);
    return out;
}

// The field of `label` that starts with `tag` ("/A:"), up to the next "/" field or the end.
inline std::string field(const std::string& label, const std::string& tag) {
    const std::size_t at = label.find(tag);
    if (at == std::string::npos) return "";
    const std::size_t start = at + tag.size();
    const std::size_t end = label.find("/", start);
    return label.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The centre phone of a label.
inline std::string phone(const std::string& label) {
    const std::size_t minus = label.find('-');
    const std::size_t plus = label.find('+', minus);
    return label.substr(minus + 1, plus - minus - 1);
}

inline std::vector<std::string> phones(const std::vector<std::string>& labels) {
    std::vector<std::string> out;
    for (const std::string& l : labels) out.push_back(phone(l));
    return out;
}

}  // namespace jpcommon_test
