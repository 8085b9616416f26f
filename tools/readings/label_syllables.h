// The Mandarin syllables of a request as its labels carry them: the context records grouped back into
// syllables (an initial, when there is one, and a final with its tone), each named by its toneless
// pinyin and its tone after sandhi (6 for a changed tone 3), an erhua syllable with its "r".
#pragma once

#include <string>
#include <vector>

#include "front/interface/xlab.h"

class text_analyzer;

namespace tts::readings {

struct Readings {
    // The Mandarin fragments' texts after normalisation, in order, joined by "|".
    std::string text;
    // One entry per Mandarin syllable, "pinyin" + tone digit ("hao3", "yi2", "huar1"); a pair of phones
    // that no pinyin splits into is written "?initial+final" + tone.
    std::vector<std::string> syllables;
};

// The syllables of the records of one request; pauses and English phones are passed over.
std::vector<std::string> syllables_of(const std::vector<front::Xlab>& records);

// One request through the analyser (a Mandarin voice's front end, lang 'c').
Readings readings_of(text_analyzer& analyser, const std::string& text);

}  // namespace tts::readings
