// Lexical insertion, syllable boundaries and post-lexical rules on hand-built utterances.
#include "english_fixture.h"
#include "front-english/cst_tokenstream.h"

namespace {

using namespace english_test;
using Phrases = std::vector<std::vector<std::string>>;

TEST(LexicalInsertion, SyllablesAndStress) {
    struct Case {
        const char* word;
        const char* want;
    } cases[] = {
        {"audio", "(ao)1 (d ih)0 (ow)0"},     // the special word
        {"extra", "(eh k)1 (s t r ax)0"},     // "s t r" is an onset: the boundary falls after "k"
        {"winter", "(w ih n)1 (t er)0"},      // "n t" is not: only the last consonant moves on
        {"singer", "(s ih ng)1 (er)0"},       // "ng" never starts a syllable
        {"cliff", "(k l ih f)1"},             // final consonants stay in the last syllable
        {"zebra", "(z iy)1 (b r ax)0"},
        {"apple", "(ae)1 (p ah l)0"},
        {"string", "(s t r ih ng)1"},
        {"a", "(ax)0"},                       // no part of speech: the first entry of the word
    };
    for (const auto& c : cases) {
        EnglishUtterance t(Phrases{{c.word}});
        EXPECT_EQ(t.syllables(), c.want) << c.word;
    }
}

TEST(LexicalInsertion, RelationsShareTheWordsAndPartOfSpeechPicksTheEntry) {
    EnglishUtterance t(Phrases{{"the", "cat"}, {"record"}});
    cst_item* word = t.item("Word", 1);
    cst_item* ss = item_as(word, "SylStructure");
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(item_as(item_daughter(ss), "Syllable"), t.item("Syllable", 1));
    EXPECT_EQ(item_as(item_daughter(item_daughter(ss)), "Segment"), t.item("Segment", 2));
    EXPECT_EQ(t.segments(), "dh ax k ae t r eh k er d");

    EnglishUtterance v(Phrases{{"record"}});
    item_set_string(v.item("Word", 0), "pos", "v");
    default_lexical_insertion(v.u);  // the relations are made again
    EXPECT_EQ(v.syllables(), "(r ih)0 (k ao r d)1");
}

TEST(LexicalInsertion, TokenPhonesAndExtraPronunciations) {
    EnglishUtterance t(Phrases{{"audio", "audio"}});
    // A phones string on the token: the table's form of the word, given to its first word only.
    cst_item* tok = t.item("Token", 0);
    item_set_string(tok, "phones", "aa1 d iy0 ow1");
    item_set_string(t.item("Token", 1), "phones", "aa1 d iy0 ow1");
    default_lexical_insertion(t.u);
    EXPECT_EQ(t.syllables(), "(aa)1 (d iy ow)1");  // "iy" + "ow" stay together; the later "1" decides

    // A list on the token is used as it is.
    cst_val* list = val_readlist_string("k ae1 t");
    item_set(tok, "phones", list);
    item_feat_remove(t.item("Token", 1), "phones");
    default_lexical_insertion(t.u);
    EXPECT_EQ(t.syllables(), "(k ae t)1 (ao)1 (d ih)0 (ow)0");

    // Extra pronunciations of the lexicon: (word pos phones...).
    EnglishUtterance e(Phrases{{"cat"}});
    cst_val* entry = val_readlist_string("cat n d aa1 g");
    e.lex_->extra_pronunciations = cons_val(entry, nullptr);
    default_lexical_insertion(e.u);
    EXPECT_EQ(e.syllables(), "(d aa g)1");
    delete_val(e.lex_->extra_pronunciations);
    e.lex_->extra_pronunciations = nullptr;
}

TEST(SyllableBoundary, SonorityRule) {
    // The sonority test on its own, with the maximum-onset test for comparison.
    EnglishUtterance t(Phrases{{"cat"}});
    cst_item* ae = item_as(t.item("Segment", 1), "SylStructure");
    cst_item* tt = item_as(t.item("Segment", 2), "SylStructure");
    struct Case {
        cst_item* seg;
        const char* rest;
        int mo, sonority;
    } cases[] = {
        {ae, "", 1, 1},          {ae, "pau", 1, 1},       {ae, "t s", 0, 0},        {ae, "ih1", 1, 1},
        {ae, "ng ih0", 0, 0},    {ae, "n t er0", 0, 0},   {ae, "s t r ax0", 1, 0},  {ae, "b r ax0", 1, 0},
        {ae, "r b ax0", 0, 0},   {tt, "r ax0", 1, 1},     {tt, "s t ax0", 1, 1},    {tt, "m b ax0", 0, 0},
        {tt, "iy1 ow0", 1, 1},
    };
    for (const auto& c : cases) {
        cst_val* rest = *c.rest ? val_readlist_string(c.rest) : nullptr;
        EXPECT_EQ(cmu_syl_boundary_mo(c.seg, rest), c.mo) << c.rest;
        EXPECT_EQ(cmu_syl_boundary(c.seg, rest), c.sonority) << c.rest;
        delete_val(rest);
    }
    // No vowel yet in the syllable: never a boundary.
    EXPECT_EQ(cmu_syl_boundary_mo(item_as(t.item("Segment", 0), "SylStructure"), nullptr), 1);
    cst_val* rest = val_readlist_string("ae1 t");
    EXPECT_EQ(cmu_syl_boundary_mo(item_as(t.item("Segment", 0), "SylStructure"), rest), 0);
    delete_val(rest);
}

TEST(PostLexical, CliticsAndThe) {
    struct Case {
        std::vector<std::string> words;
        const char* want;
    } cases[] = {
        {{"bus", "'s"}, "b ah s ax z"},   // after a sibilant: a schwa before "'s"
        {{"cat", "'s"}, "k ae t s"},      // after a voiceless consonant: "s"
        {{"cliff", "'s"}, "k l ih f s"},  // "f" is labio-dental: voiceless, no schwa
        {{"dog", "'s"}, "d aa g z"},      // voiced: unchanged
        {{"he", "'s"}, "hh iy z"},
        {{"it", "'ll"}, "ih t ax l"},     // after a consonant
        {{"he", "'ll"}, "hh iy l"},       // after a vowel
        {{"cap", "'ve"}, "k ae p ax v"},
        {{"the", "apple"}, "dh iy ae p ah l"},  // "the" before a vowel
        {{"the", "cat"}, "dh ax k ae t"},
    };
    for (const auto& c : cases) {
        EnglishUtterance t(Phrases{c.words});
        cmu_postlex(t.u);
        EXPECT_EQ(t.segments(), c.want) << c.words[0] << " " << c.words[1];
    }
    // The inserted schwa joins the clitic's syllable.
    EnglishUtterance t(Phrases{{"bus", "'s"}});
    cmu_postlex(t.u);
    EXPECT_EQ(t.syllables(), "(b ah s)1 (ax z)0");
}

}  // namespace
