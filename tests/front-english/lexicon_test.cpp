// The compressed lexicon: lookups on tables made by the lexicon encoder, the container reader and its
// checks, and letter-to-sound on small trees.
#include <cstdio>
#include <cstring>

#include "english_fixture.h"
#include "writers/byte_writer.h"

namespace {

using namespace english_test;

struct LexiconHolder {
    explicit LexiconHolder(cst_lexicon* l) : lex(l) {}
    ~LexiconHolder() { delete_lexicon(lex); }
    cst_lexicon* lex;
};

TEST(Lexicon, EveryEntryFoundWithItsPartOfSpeech) {
    for (bool tagged : {false, true}) {
        LexiconHolder h(readContainer(testContainer(tagged)));
        ASSERT_NE(h.lex, nullptr);
        for (const auto& e : testEntries()) {
            if (e.word == "audio") continue;  // a special word answers first
            const std::string pos(1, e.pos);
            std::string want;
            for (const auto& p : e.phones) want += (want.empty() ? "" : " ") + p;
            EXPECT_EQ(lookup(h.lex, e.word.c_str(), pos.c_str()), want) << e.word << "/" << e.pos;
            EXPECT_EQ(in_lex(h.lex, e.word.c_str(), pos.c_str()), 1) << e.word;
        }
    }
}

TEST(Lexicon, PartsOfSpeechSpecialWordsAndAddedEntries) {
    LexiconHolder h(readContainer(testContainer(false)));
    const cst_lexicon* l = h.lex;
    struct Case {
        const char* word;
        const char* pos;
        const char* want;
    } cases[] = {
        {"a", "det", "ax0"},       // key "da"
        {"a", "n", "ey1"},         // key "na"
        {"a", nullptr, "ax0"},     // no entry marked "0": the first of the word's run
        {"record", "v", "r ih0 k ao1 r d"},
        {"record", "n", "r eh1 k er0 d"},
        {"record", "j", "r eh1 k er0 d"},  // no entry of that part of speech: the first of the run
        {"audio", "n", "ao1 d ih0 ow0"},   // special word, whatever the part of speech
        {"vynor", nullptr, "v ay1 n ao0 r"},
        {",", "punc", ""},                 // added entry with an empty pronunciation
        {"_a", "n", "ey"},                 // added entry marked "0" accepts any part of speech
        {"'s", nullptr, "z"},
        {"to", "n", "t ax"},
        {"@", "n", "ae1 t"},
    };
    for (const auto& c : cases) EXPECT_EQ(lookup(l, c.word, c.pos), c.want) << c.word;
    EXPECT_EQ(in_lex(l, "_a", "n"), 0);  // in_lex does not let "0" added entries match other keys
    EXPECT_EQ(in_lex(l, "_a", nullptr), 1);
    EXPECT_EQ(in_lex(l, "audio", nullptr), 1);  // from the table, not as a special word
    EXPECT_EQ(in_lex(l, "Audio", nullptr), 0);
}

TEST(Lexicon, AbsentWordsGoToLetterToSound) {
    for (bool tagged : {false, true}) {
        LexiconHolder h(readContainer(testContainer(tagged)));
        EXPECT_EQ(std::string(h.lex->version), tagged ? "v0.1.0" : "");
        struct Case {
            const char* word;
            const char* want;
        } cases[] = {
            {"box", "b aa1 k s"}, {"make", "m ey1 k"}, {"Box", "aa1 k s"},  // capitals are not letters
            {"123", ""},          {"", ""},            {"zzz", ""},          // absent, nothing pronounced
            {"0box", "b aa1 k s"},  // sorts before every entry: not in the table; the digit is skipped
        };
        for (const auto& c : cases) {
            EXPECT_EQ(lookup(h.lex, c.word, nullptr), c.want) << c.word << (tagged ? " (tagged)" : "");
            EXPECT_EQ(in_lex(h.lex, c.word, nullptr), 0) << c.word;
        }
        // Only the tagged rule set reads UTF-8 letters through its letter table.
        EXPECT_EQ(lookup(h.lex, "b\xc3\xa9", nullptr), tagged ? "b ey1" : "b");
        if (tagged) {
            EXPECT_EQ(lookup(h.lex, "m\xe2\x82\xac" "ake", nullptr), "m ey1 k");  // unknown character dropped
        }
    }
}

TEST(Lexicon, PlainBytesWithoutCodeTables) {
    // An in-memory lexicon over an entry table of plain bytes (no code tables), like the compiled-in one.
    const en::EncodedLexicon enc = encodeTestLexicon(false);
    cst_lexicon l{};
    l.name = "cmu";
    l.data = enc.data.data();
    l.num_bytes = static_cast<int32_t>(enc.data.size());
    l.phone_table = cmu_lex_phone_table;
    l.phone_table_size = 56;
    l.added_entries = cmu_lex_added_entries;
    for (const auto& e : testEntries()) {
        const std::string pos(1, e.pos);
        EXPECT_GE(lex_find_entry(&l, (pos + e.word).c_str()), 2) << e.word;
    }
    EXPECT_EQ(lookup(&l, "winter", nullptr), "w ih1 n t er0");
    EXPECT_EQ(lookup(&l, "zebra", nullptr), "z iy1 b r ax0");
    EXPECT_EQ(lex_find_entry(&l, "0aardvark"), -1);
    EXPECT_EQ(lex_find_entry(&l, "0zzz"), -1);
    EXPECT_EQ(lookup(&l, "box", nullptr), "");  // no letter-to-sound rules: empty pronunciation
}

TEST(Lexicon, DuplicateKeysAndLongWords) {
    const std::string w61(61, 'q');
    const std::string w62(62, 'q');
    std::vector<en::LexEntry> entries = {
        {"adele", '0', {"ae1", "d", "eh1", "l"}}, {"adele", '0', {"ax0", "d", "eh1", "l"}},
        {w61, '0', {"k"}}, {"r" + w62, '0', {"k", "k"}}, {"able", '0', {"ey1", "b", "ax0", "l"}},
    };
    en::EncodedLexicon enc;
    std::string error;
    ASSERT_TRUE(encodeLexicon(entries, lexPhoneTable(), {}, {}, enc, &error)) << error;
    cst_lexicon l{};
    l.data = enc.data.data();
    l.num_bytes = static_cast<int32_t>(enc.data.size());
    l.phone_table = cmu_lex_phone_table;
    l.phone_table_size = 56;
    const std::string adele = lookup(&l, "adele", nullptr);
    EXPECT_TRUE(adele == "ae1 d eh1 l" || adele == "ax0 d eh1 l") << adele;  // whichever the search reaches
    EXPECT_EQ(lookup(&l, w61.c_str(), nullptr), "k");  // key of 62 characters: compared whole
    // A longer key is decoded only up to 62 characters, so the full word never compares equal.
    EXPECT_EQ(lex_find_entry(&l, ("0r" + w62).c_str()), -1);
    EXPECT_EQ(lookup(&l, ("r" + w62).c_str(), nullptr), "");
    EXPECT_EQ(lookup(&l, "able", nullptr), "ey1 b ax0 l");
}

TEST(Lexicon, CompiledInLexiconInItsEmptyDataState) {
    const cst_lexicon* l = cmu_lex_init();
    EXPECT_EQ(cmu_lex_init(), l);
    EXPECT_STREQ(l->name, "cmu");
    EXPECT_EQ(l->syl_boundary, cmu_syl_boundary_mo);
    EXPECT_EQ(l->postlex, cmu_postlex);
    EXPECT_EQ(lookup(l, "audio", nullptr), "ao1 d ih0 ow0");
    EXPECT_EQ(lookup(l, "#", "n"), "hh ae1 sh");
    EXPECT_EQ(lookup(l, "doesnt", "v"), "d ah1 z n t");
    if (l->num_entries == 0) {
        EXPECT_EQ(lookup(l, "hello", nullptr), "");  // no table and no trees yet
        EXPECT_EQ(in_lex(l, "hello", nullptr), 0);
    }
    int n = 0;
    while (cmu_lex_added_entries[n]) ++n;
    EXPECT_EQ(n, 42);
    EXPECT_STREQ(cmu_lex_phone_table[55], "ah0");
    EXPECT_EQ(cmu_lex_phone_table[56], nullptr);
    EXPECT_STREQ(cmu_lts_phone_table[74], "g-z");
}

TEST(LexiconContainer, EveryTruncationIsRefused) {
    const std::vector<char> full = testContainer(true);
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<char> cut(full.begin(), full.begin() + static_cast<long>(n));
        cst_lexicon* l = cmulex_init_frombuf(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
        EXPECT_EQ(l, nullptr) << "accepted " << n << " of " << full.size() << " bytes";
        delete_lexicon(l);
    }
    EXPECT_EQ(cmulex_init_frombuf(nullptr, 10), nullptr);
    delete_lexicon(nullptr);
}

TEST(LexiconContainer, InconsistentFieldsAreRefused) {
    const en::EncodedLexicon lex = encodeTestLexicon();
    struct Case {
        const char* what;
        void (*spoil)(en::EncodedLexicon&, en::LtsRulesData&);
    } cases[] = {
        {"node link past the nodes", [](en::EncodedLexicon&, en::LtsRulesData& r) { r.nodes[7].no = 99; }},
        {"leaf phone past the phones", [](en::EncodedLexicon&, en::LtsRulesData& r) { r.nodes[1].value = 50; }},
        {"letter index past the nodes", [](en::EncodedLexicon&, en::LtsRulesData& r) { r.letterIndex[0] = 10; }},
        {"phone code past the phone table", [](en::EncodedLexicon& l, en::LtsRulesData&) { l.phoneCodes[0] = "\x7f"; }},
        {"phone byte without a code", [](en::EncodedLexicon& l, en::LtsRulesData&) { l.phoneCodes.resize(1); }},
        {"key byte without a code", [](en::EncodedLexicon& l, en::LtsRulesData&) { l.keyCodes.resize(1); }},
        {"entry count", [](en::EncodedLexicon& l, en::LtsRulesData&) { l.numEntries += 1; }},
        {"entry without its end", [](en::EncodedLexicon& l, en::LtsRulesData&) { l.data.pop_back(); }},
        {"first byte not 0", [](en::EncodedLexicon& l, en::LtsRulesData&) { l.data[0] = 1; }},
    };
    for (const auto& c : cases) {
        en::EncodedLexicon l = lex;
        en::LtsRulesData r = testLts(false);
        c.spoil(l, r);
        const std::vector<char> bytes = en::writeLexiconContainer(l, r, false);
        cst_lexicon* got = readContainer(bytes);
        EXPECT_EQ(got, nullptr) << c.what;
        delete_lexicon(got);
    }
}

TEST(LexiconContainer, EmptyCodeTablesAndFileReader) {
    en::EncodedLexicon empty;
    empty.data = {0};
    en::LtsRulesData noRules;
    const std::vector<char> bytes = en::writeLexiconContainer(empty, noRules, false);
    LexiconHolder h(readContainer(bytes));
    ASSERT_NE(h.lex, nullptr);
    EXPECT_EQ(h.lex->num_phones_huff, 1);
    EXPECT_EQ(h.lex->phones_huff_table[0], nullptr);
    EXPECT_EQ(h.lex->entries_huff_table[0], nullptr);
    EXPECT_STREQ(h.lex->entries_huff_table[1], "");
    EXPECT_EQ(h.lex->entries_huff_table[2], nullptr);
    EXPECT_EQ(lookup(h.lex, "box", nullptr), "");
    EXPECT_EQ(lookup(h.lex, "p", "n"), "");

    const std::string path = testing::TempDir() + "english_lexicon_test.bin";
    const std::vector<char> full = testContainer(true);
    ASSERT_TRUE(tts::tools::writeFile(path, full));
    LexiconHolder f(cmulex_init_fromfile(path.c_str()));
    ASSERT_NE(f.lex, nullptr);
    EXPECT_EQ(lookup(f.lex, "cat", nullptr), "k ae1 t");
    std::remove(path.c_str());
    EXPECT_EQ(cmulex_init_fromfile("/nonexistent/lexicon.bin"), nullptr);
}

TEST(LetterToSound, AppliersOnSmallTrees) {
    LexiconHolder plain(readContainer(testContainer(false)));
    const cst_lts_rules* r = plain.lex->lts_rules;
    struct Case {
        const char* word;
        const char* want;
    } cases[] = {
        {"box", "b aa1 k s"}, {"make", "m ey1 k"}, {"", ""}, {"12,!", ""}, {"BOX", ""},
        {"bo#ox", "aa1 k s"},  // a boundary inside the word ends the walk
        {"box#", ""},
    };
    for (const auto& c : cases) {
        cst_val* v = lts_apply(c.word, "", r);
        EXPECT_EQ(phonesOf(v), c.want) << c.word;
        delete_val(v);
        v = lts_apply_new(c.word, "", r);  // no letter table: the same walk
        EXPECT_EQ(phonesOf(v), c.want) << c.word;
        delete_val(v);
    }
    // A letter table without "#" and "0" entries uses its size for both symbols.
    en::LtsRulesData odd = testLts(true);
    odd.letters[1] = "x";
    odd.letters[2] = "y";
    LexiconHolder t(readContainer(en::writeLexiconContainer(encodeTestLexicon(), odd, true)));
    ASSERT_NE(t.lex, nullptr);
    cst_val* v = lts_apply_new("me", "", t.lex->lts_rules);
    EXPECT_EQ(phonesOf(v), "m eh1");  // the final "e" no longer sees the boundary number 1
    delete_val(v);
}

TEST(LexiconWriter, DataSourceNamesEveryTable) {
    const std::string src = en::lexiconDataSource(encodeTestLexicon(), testLts(false), "// test header");
    EXPECT_EQ(src.rfind("// test header\n", 0), 0u);
    for (const char* needle : {"kEntries[]", "kPhoneCodes[256]", "kKeyCodes[256]", "kLetterIndex[]", "kModel[]",
                               "cmu_lex_compiled = {kEntries", "cmu_lts_compiled = {kLetterIndex, 26, kModel, 10}"})
        EXPECT_NE(src.find(needle), std::string::npos) << needle;
    std::string error;
    en::EncodedLexicon out;
    EXPECT_FALSE(encodeLexicon({{"x", '0', {"qq"}}}, lexPhoneTable(), {}, {}, out, &error));
    EXPECT_NE(error.find("qq"), std::string::npos);
    EXPECT_FALSE(encodeLexicon({{"x", '0', {}}}, lexPhoneTable(), {}, {}, out, &error));
}

}  // namespace
