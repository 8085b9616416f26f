// Records the Mandarin front-end stages pass to each other: words with their syllables and
// phonemes, and language fragments. Plain values: copies are deep, a new record has empty strings
// and vectors and zero numbers. Narrow strings hold UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "front/utils/ssml_info.h"

namespace core_type {

struct phoneme {
    std::string text;  // an initial or a final of a pinyin syllable
    uint8_t tone = 0;  // 0 for an initial, the syllable's tone for a final
    // Further text slots, empty as the pronunciation stage creates them. Its SSML form fills them,
    // in order, with the prosody pitch, rate and volume in force, the two texts of the break tag
    // (strength, then time) and the action type, all UTF-8.
    std::string extra1;
    std::string extra2;
    std::string extra3;
    std::string extra4;
    std::string extra5;
    std::string extra6;
};

struct syllable {
    uint16_t pinyin = 0;  // index of the toneless pinyin in the pronunciation model's table
    uint8_t tone = 0;     // 1 to 5
    std::vector<phoneme> phonemes;
};

// One word of a sentence; a sentence is a std::vector<word>.
struct word {
    std::string text;
    // Characters (code points) in text; readers step through a sentence's per-character SSML records
    // by adding these up, so a word holds at most 255 characters.
    uint8_t char_count = 0;
    // Boundary after the word: 0..3 from prosody prediction (B0, B1, B2, PU), 10..12 from SSML break
    // strengths (weak and x-weak, medium, strong and x-strong); 13 is known to the label writer.
    uint8_t boundary = 0;
    std::string pos;                  // part-of-speech tag
    std::vector<syllable> syllables;  // one per character, from the pronunciation stage
    std::vector<phoneme> phonemes;    // per syllable its initial (if any), then its final
    uint8_t pron_fixed = 0;           // 1 when an SSML phoneme or a polyphone rule fixed a reading
    uint8_t spare = 0;                // copied with the record; read by the deep prosody model
};

// One run of the input in one language.
struct fragment {
    std::string text;
    uint8_t is_english = 0;  // 1 for a Latin-script fragment
    int32_t offset = 0;      // position in the caller's input of the first character
    std::vector<vyn::tts::Putonghua::SSMLInfo> ssml;  // one per character for SSML input, else empty
};

inline bool operator==(const phoneme& a, const phoneme& b) {
    return a.text == b.text && a.tone == b.tone && a.extra1 == b.extra1 && a.extra2 == b.extra2 &&
           a.extra3 == b.extra3 && a.extra4 == b.extra4 && a.extra5 == b.extra5 && a.extra6 == b.extra6;
}
inline bool operator==(const syllable& a, const syllable& b) {
    return a.pinyin == b.pinyin && a.tone == b.tone && a.phonemes == b.phonemes;
}
inline bool operator==(const word& a, const word& b) {
    return a.text == b.text && a.char_count == b.char_count && a.boundary == b.boundary && a.pos == b.pos &&
           a.syllables == b.syllables && a.phonemes == b.phonemes && a.pron_fixed == b.pron_fixed &&
           a.spare == b.spare;
}
inline bool operator==(const fragment& a, const fragment& b) {
    return a.text == b.text && a.is_english == b.is_english && a.offset == b.offset && a.ssml == b.ssml;
}

}  // namespace core_type
