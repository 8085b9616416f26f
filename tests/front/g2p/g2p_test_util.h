// Small builders for sentences in the pronunciation tests.
#pragma once

#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/utils/core_types.h"
#include "front/utils/tiny_utf8.h"

namespace g2p_test {

inline core_type::word W(const std::string& text, const std::string& pos = "n", int boundary = 0) {
    core_type::word w;
    w.text = text;
    // The count is worked out from the text and narrowed to eight bits, so a test never passes it;
    // syllables are not filled here.
    w.char_count = static_cast<uint8_t>(tiny_utf8::tiny_utf8_len(text.c_str()));
    w.pos = pos;
    w.boundary = static_cast<uint8_t>(boundary);
    return w;
}

// The id is the position in kSyllables, found by linear search; a spelling that is not listed
// gives 0xffff instead of failing.
inline uint16_t pid(const std::string& pinyin) {
    for (size_t i = 0; i < rnn_cws::kSyllables.size(); ++i)
        if (pinyin == rnn_cws::kSyllables[i]) return static_cast<uint16_t>(i);
    return 0xffff;
}

inline core_type::syllable S(const std::string& pinyin, int tone) {
    core_type::syllable s;
    s.pinyin = pid(pinyin);
    s.tone = static_cast<uint8_t>(tone);
    return s;
}

// "hang2 ye4" style text of a word's syllables.
inline std::string spell(const core_type::word& w) {
    std::string out;
    for (const auto& s : w.syllables) {
        if (!out.empty()) out += ' ';
        // The bound also catches the 0xffff that pid gives for an unlisted pinyin, which then
        // prints as "?" and its tone.
        out += s.pinyin < rnn_cws::kSyllables.size() ? rnn_cws::kSyllables[s.pinyin] : "?";
        out += std::to_string(s.tone);
    }
    return out;
}

}  // namespace g2p_test
