// Building the context records of Mandarin and English words, and the passes that give every record
// its neighbours, positions, counts and tones across the whole request.
#include <cstring>

#include "front/interface/xlab.h"

namespace front {
namespace {

// Gives the pause the SSML break strength and time of the record it follows. It must be called
// before the pause is appended, since it reads the list's last record; on an empty list both
// fields keep their initial values.
Xlab pauseAfter(const std::vector<Xlab>& records, const char* name) {
    Xlab p(name);
    if (!records.empty()) {
        p.ssml_break_strength = records.back().ssml_break_strength;
        p.ssml_break_time = records.back().ssml_break_time;
    }
    return p;
}

// Text after `key` up to the next ';' or the end; empty when the key is absent.
std::string valueOf(std::string_view entry, std::string_view key) {
    const size_t at = entry.find(key);
    if (at == std::string_view::npos) return {};
    const size_t from = at + key.size();
    const size_t to = entry.find(';', from);
    return std::string(entry.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
}

// For a name without "eng", a phone that ends a syllable (level above 0) counts as voiced, and
// other phones only when they are one of four consonants. English names are matched by substring,
// so "eng_ae" is accepted through "eng_a", and their break level plays no part.
bool voicedName(const std::string& phone, int break_level) {
    if (phone.find("eng") == std::string::npos) {
        if (break_level > 0) return true;
        return phone == "m" || phone == "n" || phone == "l" || phone == "r";
    }
    static const char* const kVoiced[] = {"eng_a", "eng_e", "eng_i", "eng_o", "eng_u", "eng_v",
                                          "eng_w", "eng_y", "eng_l", "eng_m", "eng_n", "eng_r"};
    for (const char* v : kVoiced) {
        if (phone.find(v) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// A phoneme with a tone ends its syllable, and one with tone 0 lies inside it. Only the word's
// last phoneme can take the word's boundary: a word of two syllables, each a toneless phoneme and
// a toned one, with boundary 1 gets levels 0, 1, 0, 2.
void getChsXlabs(std::vector<std::vector<core_type::word>>& sentences, std::vector<Xlab>& records) {
    for (const auto& sentence : sentences) {
        for (const auto& w : sentence) {
            const size_t n = w.phonemes.size();
            for (size_t k = 0; k < n; ++k) {
                const core_type::phoneme& ph = w.phonemes[k];
                Xlab r(ph.text);
                r.ssml_pitch = ph.extra1;
                r.ssml_rate = ph.extra2;
                r.ssml_volume = ph.extra3;
                r.ssml_break_strength = ph.extra4;
                r.ssml_break_time = ph.extra5;
                r.ssml_action_type = ph.extra6;
                // The tone is left unset here; fillToneInformation later copies it from the record
                // that follows.
                if (ph.tone == 0) {
                    r.break_level = 0;
                } else {
                    r.tone = ph.tone;
                    if (k + 1 < n) {
                        r.break_level = 1;
                    } else {
                        switch (w.boundary) {
                            case 0: r.break_level = 1; break;
                            case 1: r.break_level = 2; break;
                            // Level 3 is provisional: the "pau" appended after this word makes
                            // fillLocationInformation raise it to 4.
                            case 2: r.break_level = 3; break;
                            case 3:
                            case 13: r.break_level = 5; break;
                            default: break;
                        }
                    }
                }
                records.push_back(std::move(r));
            }
            // A word without phonemes adds no pause either, whatever its boundary code.
            if (n == 0) continue;
            if (w.boundary == 2 || w.boundary == 13) {
                records.push_back(pauseAfter(records, "pau"));
            } else if (w.boundary == 3) {
                records.emplace_back("sil");
            }
        }
    }
}

void getEngXlabs(std::vector<core_type::word> words, std::vector<Xlab>& records, char** entries,
                 size_t entry_count) {
    size_t next = 0;
    for (const auto& w : words) {
        for (const auto& ph : w.phonemes) {
            // The entry index runs on across words, so entries and phonemes must be in the same
            // order. A null entry ends the whole conversion, keeping the records already appended.
            if (next >= entry_count || entries == nullptr || entries[next] == nullptr) return;
            const std::string_view entry(entries[next++]);
            Xlab r(ph.text);
            // Tested from the strongest mark to the weakest, so an entry carrying several marks
            // takes the highest level.
            if (entry.find(";ip;") != std::string_view::npos) {
                r.break_level = 5;
            } else if (entry.find(";pp;") != std::string_view::npos) {
                r.break_level = 3;
            } else if (entry.find(";pw;") != std::string_view::npos) {
                r.break_level = 2;
            } else if (entry.find(";syl;") != std::string_view::npos) {
                r.break_level = 1;
            } else {
                r.break_level = 0;
            }
            r.ssml_pitch = valueOf(entry, "ssml_pitch:");
            r.ssml_volume = valueOf(entry, "ssml_volume:");
            r.ssml_rate = valueOf(entry, "ssml_rate:");
            r.ssml_break_time = valueOf(entry, "ssml_break_time:");
            r.ssml_break_strength = valueOf(entry, "ssml_break_strength:");
            r.ssml_action_type = valueOf(entry, "ssml_action_type:");
            records.push_back(std::move(r));
        }
    }
}

// Pauses count as neighbours here, unlike in the later passes, and both ends of the list read as
// "sil".
void fillPhoInformation(std::vector<Xlab>& records) {
    const size_t n = records.size();
    for (size_t i = 0; i < n; ++i) {
        records[i].prev_phone = i == 0 ? std::string("sil") : records[i - 1].phone;
        records[i].next_phone = i + 1 == n ? std::string("sil") : records[i + 1].phone;
    }
}

void fillLocationInformation(std::vector<Xlab>& records) {
    const size_t n = records.size();
    if (n == 0) return;
    if (n > 1) {
        for (size_t i = 0; i + 1 < n; ++i) {
            // Settles the provisional level 3: a phrase end followed by a pause becomes 4, any
            // other becomes 2. This must come before the counting below, which compares these
            // levels. The last record has no successor and is left alone.
            if (records[i].break_level == 3) records[i].break_level = is_pause_phone(records[i + 1].phone) ? 4 : 2;
        }
    }
    std::vector<char> pause(n);
    for (size_t i = 0; i < n; ++i) pause[i] = is_pause_phone(records[i].phone) ? 1 : 0;

    for (int a = 0; a < 5; ++a) {
        // For each pair, a is the unit being counted and c the larger unit within which the count
        // restarts.
        for (int c = a + 1; c < 6; ++c) {
            int counter = 0;
            for (size_t i = 0; i < n; ++i) {
                if (pause[i]) continue;
                Xlab& r = records[i];
                // Stored before the counter moves, so all phones of one unit share its number.
                // With levels 0, 1, 0, 2, a = 1 and c = 2, the forward indexes are 0, 0, 1, 1.
                r.fwd_index[a][c] = counter;
                if (r.break_level >= a) ++counter;
                if (r.break_level >= c) counter = 0;
            }
            counter = 0;
            for (size_t i = n; i-- > 0;) {
                if (pause[i]) continue;
                Xlab& r = records[i];
                // Reset before use, because the phone that ends c also ends the last a inside it,
                // whose index must be 0. The same levels 0, 1, 0, 2 give backward indexes 1, 1, 0,
                // 0.
                if (r.break_level >= c) counter = 0;
                if (r.break_level < a) {
                    // A phone inside a unit takes the index of the record after it, already set by
                    // this backward walk; before a pause or at the list's end that is -1.
                    r.bwd_index[a][c] = i + 1 < n ? records[i + 1].bwd_index[a][c] : -1;
                } else {
                    r.bwd_index[a][c] = counter++;
                }
            }
        }
    }

    for (int a = 0; a < 5; ++a) {
        for (int c = a + 1; c < 6; ++c) {
            // The count of a unit is read at the nearest record after the phone whose backward index
            // is not positive; a pause record there (index -1) gives 0. Walking backward keeps the
            // forward index of that record at hand.
            int stop_fwd = -1;
            for (size_t i = n; i-- > 0;) {
                Xlab& r = records[i];
                if (!pause[i]) {
                    const int x = r.fwd_index[a][c];
                    const int y = r.bwd_index[a][c];
                    // 0 is the first unit of several, 1 one in between, 2 the last and 3 the only
                    // one.
                    r.position_class[a][c] = x == 0 ? (y == 0 ? 3 : 0) : (y == 0 ? 2 : 1);
                    r.unit_count[a][c] = r.break_level >= c ? x + 1 : stop_fwd + 1;
                }
                // Updated after the count is read, so a record sees only those behind it, and done
                // for pauses too. With levels 0, 1, 0, 2, a = 1 and c = 2, every phone gets a
                // count of 2.
                if (r.bwd_index[a][c] <= 0) stop_fwd = r.fwd_index[a][c];
            }
        }
    }
}

// Needs the syllable indexes and final break levels from fillLocationInformation. The walks are
// separate because each relies on values the one before has completed.
void fillToneInformation(std::vector<Xlab>& records) {
    const size_t n = records.size();
    for (size_t i = 0; i < n; ++i) {
        Xlab& r = records[i];
        if (is_pause_phone(r.phone)) continue;
        if (r.break_level == 0) r.tone = i + 1 < n ? records[i + 1].tone : -1;
        const int idx = r.fwd_index[1][5];
        if (idx > 0) {
            // Finds the nearest phone of the preceding syllable, stepping over pauses. Going
            // forward, that phone already has its own prev_tone, which becomes this one's
            // prev2_tone: for syllable tones 3, 4, 2 the third gets 4 and 3.
            for (size_t j = i; j-- > 0;) {
                if (is_pause_phone(records[j].phone)) continue;
                if (records[j].fwd_index[1][5] == idx - 1) {
                    r.prev_tone = records[j].tone;
                    r.prev2_tone = records[j].prev_tone;
                    break;
                }
            }
        }
    }
    // Runs backward so that next_tone of the later syllable is ready to be passed on as
    // next2_tone. The phone found is the first of that syllable, often a toneless one that got its
    // tone in the walk above.
    for (size_t i = n; i-- > 0;) {
        Xlab& r = records[i];
        if (is_pause_phone(r.phone)) continue;
        const int left = r.bwd_index[1][5];
        if (left > 0) {
            for (size_t j = i + 1; j < n; ++j) {
                if (is_pause_phone(records[j].phone)) continue;
                if (records[j].bwd_index[1][5] == left - 1) {
                    r.next_tone = records[j].tone;
                    r.next2_tone = records[j].next_tone;
                    break;
                }
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        Xlab& r = records[i];
        if (is_pause_phone(r.phone)) continue;
        r.voiced = voicedName(r.phone, r.break_level) ? 1 : 0;
        if (r.break_level <= 0) {
            r.zero_initial = 0;
        } else {
            // Set for a phone that both starts and ends its syllable: levels 0, 1, 1 at the start
            // of the list give 0, 0, 1. Testing i == 0 first keeps records[i - 1] in range.
            r.zero_initial =
                (i == 0 || records[i - 1].break_level > 0 || is_pause_phone(records[i - 1].phone)) ? 1 : 0;
        }
    }
}

}  // namespace front
