// Korean context records and their full-context labels.
//
// The driver hands over its marked phone list: one entry per phone or pause, the last phone of a
// syllable carrying ";syl", ";pw", ";pp" or ";ip". Each entry becomes one record; the passes fill in
// the neighbours, the boundary levels, the positions of every phone in its syllable, prosodic word,
// intonational phrase and utterance, and two phone features; genLabel writes the label:
//   -p+prev#next+voiced$single+t2&t1+t0!n1+n2|C01+C12;C24+C25=C45+F14@F15+F25^F45+B14_B15+B25-B45
//   #N14$N15#N25&N45#F24!B24#N24|
// (F forward, B backward position, C position class, N count; [lower unit][upper unit], units 0 phone,
// 1 syllable, 2 prosodic word, 3 prosodic phrase, 4 intonational phrase, 5 utterance). Unset values
// are -1 and print "x". Voices are trained on exactly this text: keep it byte for byte.
#pragma once

#include <string>
#include <vector>

namespace Krfront {

// The pause symbols: records that belong to no unit.
bool is_pause_phone(const std::string& phone);

class Xlab {
public:
    static constexpr int kLevels = 5;  // lower units 0..4
    static constexpr int kUnits = 6;   // upper units 0..5

    std::string prev_phone;
    std::string phone;
    std::string next_phone;
    // [0] voicing flag, [1] single-phone syllable flag, [2]..[6] tone of the current syllable, two
    // back, previous, next, two ahead (always -1 for Korean), [7] boundary level 0..5.
    int info[8];
    int forward[kLevels][kUnits];
    int backward[kLevels][kUnits];
    int position_class[kLevels][kUnits];  // 0 first, 1 middle, 2 last, 3 only
    int count[kLevels][kUnits];
    std::string label;

    Xlab();

    int level() const { return info[7]; }
    bool is_pause() const { return is_pause_phone(phone); }

    // Rebuilds label from the fields.
    void genLabel();
    // "x" for -1, otherwise the decimal form.
    static std::string int2str(int value);
};

// One record per entry of the marked phone list, appended in order.
void getKrXlabs(std::vector<std::string> tokens, std::vector<Xlab>& xlabs);
// Previous and next phone of every record ("sil" at the ends).
void fillPhoInformation(std::vector<Xlab>& xlabs);
// Settles the phrase levels and fills the four position tables.
void fillLocationInformation(std::vector<Xlab>& xlabs);
// Voicing and single-phone syllable flags; needs the levels as the location pass leaves them.
void fillToneInformation(std::vector<Xlab>& xlabs);

// The whole chain on one marked phone list: the labels appended to labels, in record order.
void append_korean_labels(const std::vector<std::string>& marked, std::vector<std::string>& labels);

}  // namespace Krfront
