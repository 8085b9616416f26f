// The compiled-in lexicon and letter-to-sound trees built from the pronouncing dictionary: every entry
// of the table is found with its phones, the table is in search order, and known words read right.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "front-english/cmu_lex_data.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_lts.h"
#include "english_fixture.h"

namespace {

using english_test::lookup;
using english_test::phonesOf;

struct DecodedEntry {
    char pos;
    std::string word;
    std::string phones;
};

// Decodes the compiled-in entry table from its bytes, independently of the lookup.
std::vector<DecodedEntry> decodeTable() {
    const cmu_lex_compiled_data& d = cmu_lex_compiled;
    std::vector<DecodedEntry> out;
    int start = 1;  // first byte of an entry's phones
    for (int i = 1; i < d.num_bytes; ++i) {
        if (d.entries[i] != 255) continue;
        std::vector<std::string> pieces;
        for (int k = i - 1; k >= start; --k) {
            const char* piece = d.phones_huff_table[d.entries[k]];
            pieces.emplace_back(piece ? piece : "");
        }
        std::string phones;
        for (const std::string& piece : pieces)
            for (unsigned char n : piece) phones += (phones.empty() ? "" : " ") + std::string(cmu_lex_phone_table[n]);
        std::string key;
        int k = i + 1;
        for (; k < d.num_bytes && d.entries[k] != 0; ++k) {
            const char* piece = d.entries_huff_table[d.entries[k]];
            key += piece ? piece : "?";
        }
        out.push_back({key.empty() ? '?' : key[0], key.empty() ? "" : key.substr(1), phones});
        start = k + 1;
        i = k;
    }
    return out;
}

// Words that the special words or the added entries answer before the table is searched.
bool answeredEarlier(const std::string& word) {
    if (word == "audio") return true;
    for (const char* const* const* e = cmu_lex_added_entries; *e; ++e)
        if (word == (*e)[0] + 1) return true;
    return false;
}

TEST(EnglishData, EveryTableEntryIsFoundWithItsPhones) {
    const cst_lexicon* l = cmu_lex_init();
    const std::vector<DecodedEntry> entries = decodeTable();
    ASSERT_EQ(static_cast<int>(entries.size()), cmu_lex_compiled.num_entries);
    ASSERT_GT(entries.size(), 15000u);
    size_t wrong = 0, unordered = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const DecodedEntry& e = entries[i];
        if (i > 0 && std::strcmp(entries[i - 1].word.c_str(), e.word.c_str()) > 0) ++unordered;
        if (e.word.empty() || e.phones.empty() || e.word.size() > 22) {
            ADD_FAILURE() << "malformed entry " << i << ": \"" << e.word << "\"";
            continue;
        }
        if (answeredEarlier(e.word)) continue;
        const char pos[2] = {e.pos, 0};
        const std::string got = lookup(l, e.word.c_str(), pos);
        if (got != e.phones && ++wrong <= 10) ADD_FAILURE() << pos << " " << e.word << ": " << got << " / " << e.phones;
        if (!in_lex(l, e.word.c_str(), pos) && ++wrong <= 10) ADD_FAILURE() << e.word << " not in the lexicon";
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(unordered, 0u) << "entries out of search order";
}

TEST(EnglishData, KnownWordsAndPartsOfSpeech) {
    const cst_lexicon* l = cmu_lex_init();
    struct Case {
        const char* word;
        const char* pos;
        const char* phones;
    };
    const Case cases[] = {
        {"a", "d", "ax0"},
        {"a", "n", "ey1"},
        {"a", nullptr, "ax0"},  // no entry marked "0": the first of the word's run
        {"extra", nullptr, "eh1 k s t r ax0"},
        {"audio", nullptr, "ao1 d ih0 ow0"},  // the special word, before the table's aa1 d iy0 ow1
        {"box", nullptr, "b aa1 k s"},
        {"make", nullptr, "m ey1 k"},
        {"record", "n", "r eh1 k er0 d"},
        {"record", "v", "r ax0 k ao1 r d"},
        {"present", "n", "p r eh1 z ax0 n t"},
        {"present", "v", "p r iy0 z eh1 n t"},
        {"object", "v", "ax0 b jh eh1 k t"},
        {"strength", nullptr, "s t r eh1 ng k th"},
        {"thought", nullptr, "th ao1 t"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(l, c.word, c.pos), c.phones) << c.word << " " << (c.pos ? c.pos : "");
    EXPECT_EQ(in_lex(l, "a", "n"), 1);
    EXPECT_EQ(in_lex(l, "record", "v"), 1);
}

TEST(EnglishData, LetterToSoundTreesSayWordsTheTableLacks) {
    const cst_lts_rules* r = cmu_lts_rules();
    ASSERT_EQ(r->num_letter_index, 26);
    ASSERT_GT(r->num_nodes, 1000);
    ASSERT_LE(r->num_nodes, 65536);
    for (int i = 0; i < 26; ++i) EXPECT_LT(r->letter_index[i], r->num_nodes) << static_cast<char>('a' + i);
    struct Case {
        const char* word;
        const char* phones;
    };
    // Made-up words and the trees' answers to the examples of the table.
    const Case cases[] = {
        {"box", "b aa1 k s"},
        {"make", "m ey1 k"},
        {"blick", "b l ih1 k"},
        {"", ""},
        {"1234", ""},   // no letters
        {"BOX", ""},    // upper-case bytes produce nothing
        {"bo#x", "k s"},  // a boundary symbol ends the walk
    };
    for (const Case& c : cases) {
        cst_val* v = lts_apply(c.word, "", r);
        EXPECT_EQ(phonesOf(v), c.phones) << c.word;
        delete_val(v);
    }
    // Every leaf names one of the output phones; the trees never reach an unnamed one.
    for (int n = 0; n < r->num_nodes; ++n)
        if (r->model[n * 6] == 255) {
            EXPECT_LT(r->model[n * 6 + 1], r->phone_table_size) << n;
        }
}

}  // namespace
