#include "label_syllables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/cws/cws_tables.h"
#include "front/g2p/g2p.h"

namespace {

using front::Xlab;

// The records a syllable becomes: its initial (no tone, break level 0) unless it has none, then its
// final with the tone.
void append(std::vector<Xlab>& records, const std::string& pinyin, int tone) {
    std::string initial, final;
    ASSERT_TRUE(g2p::g2p_model::separatePinyin(pinyin, tone, initial, final)) << pinyin;
    if (initial != "0") {
        Xlab r(initial);
        r.break_level = 0;
        records.push_back(r);
    }
    Xlab r(final);
    r.tone = tone;
    r.break_level = 1;
    records.push_back(r);
}

// Every syllable of the inventory with every tone comes back as itself, except where the phone set
// gives two syllables the same phones: o is spoken as ou.
TEST(LabelSyllables, EverySyllableComesBack) {
    std::vector<Xlab> records;
    std::vector<std::string> want;
    for (const char* p : rnn_cws::kSyllables) {
        const std::string pinyin(p);
        if (pinyin == "er_") continue;
        for (int tone = 1; tone <= 6; ++tone) {
            append(records, pinyin, tone);
            want.push_back((pinyin == "o" ? "ou" : pinyin) + std::to_string(tone));
        }
    }
    const std::vector<std::string> got = tts::readings::syllables_of(records);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

// Pauses and English phones are passed over; erhua keeps its r; er with tone 4 is er, not the erhua of a.
TEST(LabelSyllables, PausesEnglishAndErhua) {
    std::vector<Xlab> records;
    records.emplace_back("sil");
    append(records, "huar", 1);
    records.emplace_back("pau");
    Xlab english("eng_ah");
    english.break_level = 1;
    records.push_back(english);
    append(records, "er", 4);
    append(records, "nar", 4);
    records.emplace_back("sil");
    EXPECT_EQ(tts::readings::syllables_of(records), (std::vector<std::string>{"huar1", "er4", "nar4"}));
}

}  // namespace
