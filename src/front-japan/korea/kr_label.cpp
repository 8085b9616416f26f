/*
 * Builds one label per marked phone entry, with append_korean_labels driving the steps over a
 * single vector of Xlab records. getKrXlabs splits each entry into a phone and a break level, and
 * the fill passes then derive neighbours, positions and sound fields. Those passes look at
 * surrounding records, so the whole list must exist before they run, and genLabel comes last.
 */
#include "front-japan/korea/kr_label.h"

#include <charconv>
#include <cstddef>

namespace Krfront {
namespace {

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

void fill(int (&table)[Xlab::kLevels][Xlab::kUnits], int value) {
    for (auto& row : table)
        for (int& cell : row) cell = value;
}

// The forward and backward positions of one (lower, upper) pair, pauses skipped.
void fill_positions(std::vector<Xlab>& xlabs, const std::vector<char>& pause, int a, int b) {
    // A record closes a unit when its level reaches that unit's number, and the counter moves only
    // after the record has its own position. For a=1, b=2 and levels 0, 1, 0, 2, forward is 0, 0,
    // 1, 1 and backward is 1, 1, 0, 0.
    int counter = 0;
    for (std::size_t i = 0; i < xlabs.size(); ++i) {
        if (pause[i]) continue;
        Xlab& x = xlabs[i];
        x.forward[a][b] = counter;
        if (x.level() >= b)
            counter = 0;
        else if (x.level() >= a)
            ++counter;
    }
    counter = 0;
    for (std::size_t i = xlabs.size(); i-- > 0;) {
        if (pause[i]) continue;
        Xlab& x = xlabs[i];
        // Cleared before the position is stored, because going backwards the record that closes an
        // upper unit is the first one met.
        if (x.level() >= b) counter = 0;
        if (x.level() < a) {
            // Shares its lower unit with the record after it; nothing to copy at the end of the list.
            x.backward[a][b] = i + 1 < xlabs.size() ? xlabs[i + 1].backward[a][b] : -1;
        } else {
            x.backward[a][b] = counter;
            ++counter;
        }
    }
}

// 0 is first, 1 inside, 2 last and 3 the only one: f=0, r=1 gives 0 and f=1, r=0 gives 2. An r of
// -1, copied from a following pause, counts as non-zero.
int position_class(int f, int r) {
    if (f == r && f != 0) return 1;
    if (f == 0 && r == 0) return 3;
    if (f != 0 && r != 0) return 1;
    if (f != 0) return 2;
    return 0;
}

// Classes and counts of one pair. The count of a record that does not close its upper unit is taken
// from the first record after it whose backward position is 0 or less (a pause, with -1, gives 0);
// one sweep from the end carries that value back. Past the end of the list the count is 0.
void fill_classes_and_counts(std::vector<Xlab>& xlabs, const std::vector<char>& pause, int a, int b) {
    int next_stop = 0;  // the count found by a walk starting at the record after i
    for (std::size_t i = xlabs.size(); i-- > 0;) {
        Xlab& x = xlabs[i];
        if (!pause[i]) {
            x.position_class[a][b] = position_class(x.forward[a][b], x.backward[a][b]);
            x.count[a][b] = x.level() >= b ? x.forward[a][b] + 1 : next_stop;
        }
        // Updated after the record's own count, which must look only at later records. For a=1,
        // b=2 and levels 0, 1, 0, 2 the last record gets 1 + 1 = 2, and the three before it take
        // that 2.
        if (x.backward[a][b] <= 0) next_stop = x.forward[a][b] + 1;
    }
}

}  // namespace

bool is_pause_phone(const std::string& phone) {
    return phone == "sil" || phone == "pau" || phone == "eng_sil" || phone == "eng_sp";
}

// -1 means not set; pauses keep it in the position tables, and the count sweep relies on that.
Xlab::Xlab() {
    for (int& v : info) v = -1;
    fill(forward, -1);
    fill(backward, -1);
    fill(position_class, -1);
    fill(count, -1);
}

std::string Xlab::int2str(int value) { return value == -1 ? std::string("x") : std::to_string(value); }

void Xlab::genLabel() {
    label.clear();
    label.reserve(160);
    const auto put = [this](int value, char separator) {
        if (value == -1) {
            label += 'x';
        } else {
            // A 32-bit int needs at most 11 characters with its sign, so to_chars cannot run out
            // of room.
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
            label.append(digits, end);
        }
        label += separator;
    };
    label += '-';
    label += phone;
    label += '+';
    label += prev_phone;
    label += '#';
    label += next_phone;
    label += '+';
    put(info[0], '$');
    put(info[1], '+');
    put(info[3], '&');
    put(info[4], '+');
    put(info[2], '!');
    put(info[5], '+');
    put(info[6], '|');
    put(position_class[0][1], '+');
    put(position_class[1][2], ';');
    put(position_class[2][4], '+');
    put(position_class[2][5], '=');
    put(position_class[4][5], '+');
    put(forward[1][4], '@');
    put(forward[1][5], '+');
    put(forward[2][5], '^');
    put(forward[4][5], '+');
    put(backward[1][4], '_');
    put(backward[1][5], '+');
    put(backward[2][5], '-');
    put(backward[4][5], '#');
    put(count[1][4], '$');
    put(count[1][5], '#');
    put(count[2][5], '&');
    put(count[4][5], '#');
    put(forward[2][4], '!');
    put(backward[2][4], '#');
    put(count[2][4], '|');
}

void getKrXlabs(std::vector<std::string> tokens, std::vector<Xlab>& xlabs) {
    const std::size_t n = tokens.size();
    xlabs.reserve(xlabs.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& entry = tokens[i];
        Xlab x;
        if (entry == "sil" || entry == "pau")
            x.phone = entry;
        else
            x.phone = entry.substr(0, entry.find(';'));
        // The entry before a final "sil" gets 5 whatever its marks, and testing n >= 2 first keeps
        // the unsigned n - 2 from wrapping. The remaining tests run from widest to narrowest, so
        // ";syl;pw;pp" gives 3, not 1.
        if (n >= 2 && i == n - 2 && tokens[n - 1] == "sil")
            x.info[7] = 5;
        else if (contains(entry, ";ip"))
            x.info[7] = 4;
        else if (contains(entry, ";pp"))
            x.info[7] = 3;
        else if (contains(entry, ";pw"))
            x.info[7] = 2;
        else if (contains(entry, ";syl"))
            x.info[7] = 1;
        else
            x.info[7] = 0;
        xlabs.push_back(std::move(x));
    }
}

void fillPhoInformation(std::vector<Xlab>& xlabs) {
    for (std::size_t i = 0; i < xlabs.size(); ++i) {
        // Both ends of the list count as bordering on silence.
        xlabs[i].prev_phone = i == 0 ? std::string("sil") : xlabs[i - 1].phone;
        xlabs[i].next_phone = i + 1 == xlabs.size() ? std::string("sil") : xlabs[i + 1].phone;
    }
}

void fillLocationInformation(std::vector<Xlab>& xlabs) {
    if (xlabs.size() > 1) {
        // What follows settles a 3: it becomes 4 before a pause and 2 otherwise. The last record
        // has no follower and keeps its value.
        for (std::size_t i = 0; i + 1 < xlabs.size(); ++i)
            if (xlabs[i].info[7] == 3) xlabs[i].info[7] = xlabs[i + 1].is_pause() ? 4 : 2;
    }
    std::vector<char> pause(xlabs.size());
    for (std::size_t i = 0; i < xlabs.size(); ++i) pause[i] = xlabs[i].is_pause();
    for (int a = 0; a < Xlab::kLevels; ++a)
        for (int b = a + 1; b < Xlab::kUnits; ++b) fill_positions(xlabs, pause, a, b);
    for (int a = 0; a < Xlab::kLevels; ++a)
        for (int b = a + 1; b < Xlab::kUnits; ++b) fill_classes_and_counts(xlabs, pause, a, b);
}

void fillToneInformation(std::vector<Xlab>& xlabs) {
    static const char* const kVoicedEnglish[] = {"eng_a", "eng_e", "eng_i", "eng_o", "eng_u", "eng_v",
                                                 "eng_w", "eng_y", "eng_l", "eng_m", "eng_n", "eng_r"};
    for (std::size_t i = 0; i < xlabs.size(); ++i) {
        Xlab& x = xlabs[i];
        const std::string& p = x.phone;
        const int level = x.level();
        const bool pause = x.is_pause();
        if (contains(p, "eng")) {
            bool voiced = false;
            // Matches part of the name, so eng_ay counts through eng_a; eng_sil and eng_sp match
            // none and keep -1.
            for (const char* v : kVoicedEnglish) voiced = voiced || contains(p, v);
            if (voiced)
                x.info[0] = 1;
            else if (p != "eng_sil" && p != "eng_sp")
                x.info[0] = 0;
        } else if (level > 0 || p == "m" || p == "n" || p == "l" || p == "r") {
            x.info[0] = 1;
        } else if (!pause) {
            x.info[0] = 0;
        }
        if (!pause) {
            // A closing record gets 1 when it is alone in its unit, so at the list's start or
            // after a pause or another closing record: levels 0, 1, 1 give 0, 0, 1.
            if (level <= 0)
                x.info[1] = 0;
            else
                x.info[1] = (i == 0 || xlabs[i - 1].level() > 0 || xlabs[i - 1].is_pause()) ? 1 : 0;
        }
    }
}

void append_korean_labels(const std::vector<std::string>& marked, std::vector<std::string>& labels) {
    std::vector<Xlab> xlabs;
    // Starts from an empty list, because the later passes treat the whole vector as one utterance.
    getKrXlabs(marked, xlabs);
    fillPhoInformation(xlabs);
    fillLocationInformation(xlabs);
    fillToneInformation(xlabs);
    labels.reserve(labels.size() + xlabs.size());
    for (Xlab& x : xlabs) {
        x.genLabel();
        labels.push_back(x.label);
    }
}

}  // namespace Krfront
