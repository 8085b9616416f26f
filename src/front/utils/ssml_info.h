// The per-character SSML record of the Mandarin front end and its tag records.
//
// The SSML-aware segmenter fills one SSMLInfo per character of a document's text (and uses the same
// type for the element states it stacks while walking the tree); later stages step through text and
// records side by side. Every element state has a begin flag, set on the first character of a text
// run under the element, and an active flag, set wherever the element is in force. Plain values:
// copies are deep, a new record has empty strings and zero flags.
#pragma once

#include <cstdint>
#include <string>

namespace vyn::tts::Putonghua {

struct SayasTag {
    std::wstring interpret;  // "sayas" + interpret-as: the interpret section the normaliser reads it with
    std::wstring format;     // "sayas" + format, empty without a format attribute
    uint8_t begin = 0;
    uint8_t active = 0;  // in the element's own state; 0 in per-character records
    uint8_t spare = 0;
};

struct PhonemeTag {
    std::wstring py;  // toneless pinyin followed by its tone digit
    std::wstring ph;
    uint8_t begin = 0;
    uint8_t active = 0;
    uint8_t spare = 0;
};

struct ProsodyTag {
    std::wstring volume;  // attribute texts as written
    std::wstring pitch;
    std::wstring rate;
    uint8_t begin = 0;
    uint8_t active = 0;
    uint8_t spare = 0;
};

// A break element, recorded on the character before it.
struct BreakTag {
    std::wstring time;      // as written, e.g. "500ms"
    std::wstring strength;  // "none", "x-weak", "weak", "medium", "strong" or "x-strong"
};

struct SSMLInfo {
    SayasTag sayas;
    PhonemeTag phoneme;
    ProsodyTag prosody;
    BreakTag brk;
    std::wstring wRole;  // role of the enclosing w element
    uint8_t wBegin = 0;
    uint8_t wSpare = 0;
    uint8_t wActive = 0;  // characters of one w element belong together
    uint8_t sBegin = 0;
    uint8_t sEnd = 0;  // closes a group of sentence characters in the word segmenter
    uint8_t sActive = 0;
    std::wstring actionType;  // type attribute of an enclosing action element
    uint8_t actionBegin = 0;
    uint8_t actionActive = 0;
    uint8_t actionSpare = 0;
    uint8_t textRun = 0;  // marks the state stacked after a text node; 0 in per-character records
};

inline bool operator==(const SayasTag& a, const SayasTag& b) {
    return a.interpret == b.interpret && a.format == b.format && a.begin == b.begin && a.active == b.active &&
           a.spare == b.spare;
}
inline bool operator==(const PhonemeTag& a, const PhonemeTag& b) {
    return a.py == b.py && a.ph == b.ph && a.begin == b.begin && a.active == b.active && a.spare == b.spare;
}
inline bool operator==(const ProsodyTag& a, const ProsodyTag& b) {
    return a.volume == b.volume && a.pitch == b.pitch && a.rate == b.rate && a.begin == b.begin &&
           a.active == b.active && a.spare == b.spare;
}
inline bool operator==(const BreakTag& a, const BreakTag& b) { return a.time == b.time && a.strength == b.strength; }
inline bool operator==(const SSMLInfo& a, const SSMLInfo& b) {
    return a.sayas == b.sayas && a.phoneme == b.phoneme && a.prosody == b.prosody && a.brk == b.brk &&
           a.wRole == b.wRole && a.wBegin == b.wBegin && a.wSpare == b.wSpare && a.wActive == b.wActive &&
           a.sBegin == b.sBegin && a.sEnd == b.sEnd && a.sActive == b.sActive && a.actionType == b.actionType &&
           a.actionBegin == b.actionBegin && a.actionActive == b.actionActive && a.actionSpare == b.actionSpare &&
           a.textRun == b.textRun;
}
inline bool operator!=(const SSMLInfo& a, const SSMLInfo& b) { return !(a == b); }

}  // namespace vyn::tts::Putonghua
