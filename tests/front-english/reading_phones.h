// The phones the English front end gives a text on the plain road (what `ttsengine-labels --lang e`
// prints), pauses left out.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "front-english/eng_entry.h"

namespace english_reading_test {

// The current phone of each English label: past its "AAA;", between the first "-" and the "+" after it.
inline std::vector<std::string> phones(const std::string& text, bool withPauses = false) {
    int count = 0, tokenCount = 0;
    std::vector<int> tokenWords(1000, 0);
    char** out = Flite_HTS_Engine_synthesize(nullptr, text.c_str(), &count, tokenWords.data(), &tokenCount, 'e');
    std::vector<std::string> result;
    for (int i = 0; out && i < count; ++i) {
        std::string label = out[i];
        std::free(out[i]);
        const size_t aaa = label.find("AAA;");
        if (aaa != std::string::npos) label.erase(0, aaa + 4);
        const size_t minus = label.find('-');
        const size_t plus = minus == std::string::npos ? std::string::npos : label.find('+', minus);
        if (plus == std::string::npos) continue;
        const std::string phone = label.substr(minus + 1, plus - minus - 1);
        if (withPauses || phone != "pau") result.push_back(phone);
    }
    std::free(out);
    return result;
}

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& p : v) s += (s.empty() ? "" : " ") + p;
    return s;
}

}  // namespace english_reading_test
