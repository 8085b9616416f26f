/*
 * Checks how single words become phones when pushed into a label: kana with their marks, names of
 * parts of speech and conjugations, and English text. Each labelsOf call starts with a fresh
 * label, but within a call the words depend on each other, since a mark or a pending pause acts on
 * what was pushed before it. Warnings go to standard error and are captured around the call. The
 * stub answers for English until the last test, which uses the real front end and therefore needs
 * its voice started.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front-english/eng_entry.h"
#include "front-japan/jtalk/jpcommon/eng_parse.h"
#include "label_fixture.h"

namespace {

using jpcommon_test::EnglishStub;
using jpcommon_test::field;
using jpcommon_test::labelsOf;
using jpcommon_test::phones;
using jpcommon_test::Word;

using Phones = std::vector<std::string>;

// One utterance, the phones it must give and the warning it must cause. The warning is searched
// for as a part of the output, so it may be shortened.
struct Case {
    const char* name;
    std::vector<Word> words;
    Phones phones;
    const char* warning;  // expected on standard error, or ""
};

TEST(JtalkPushWord, JapanesePronunciations) {
    // A long vowel mark repeats the vowel of the last mora, even across a word boundary, but not
    // across a pause. The unvoice mark doesn't reach back to the previous word. A mark with
    // nothing to act on is dropped with a warning and the rest of the word is still read, while an
    // unknown character ends the word: カXキ keeps only カ.
    const Case cases[] = {
        {"long vowel repeats the vowel", {Word{"キョー"}}, {"sil", "ky", "o", "o", "sil"}, ""},
        {"devoiced vowel", {Word{"キ’シャ"}}, {"sil", "k", "I", "sh", "a", "sil"}, ""},
        {"long vowel joins the previous word", {Word{"カ"}, Word{"ーキ"}}, {"sil", "k", "a", "a", "k", "i", "sil"}, ""},
        {"leading unvoice mark", {Word{"’カ"}}, {"sil", "k", "a", "sil"},
         "WARNING: JPCommonLabel_push_word() in jpcommon_label: First mora should not be unvoice flag.\n"},
        {"unvoice mark on a new word's start", {Word{"カ"}, Word{"’キ"}}, {"sil", "k", "a", "k", "i", "sil"},
         "First mora should not be unvoice flag."},
        {"leading long vowel", {Word{"ーカ"}}, {"sil", "k", "a", "sil"},
         "WARNING: JPCommonLabel_push_word() in jpcommon_label: First mora should not be long vowel symbol.\n"},
        {"long vowel after a pause", {Word{"カ"}, Word{"、"}, Word{"ーキ"}}, {"sil", "k", "a", "pau", "k", "i", "sil"},
         "First mora should not be long vowel symbol."},
        {"wrong mora keeps what came before", {Word{"カXキ"}}, {"sil", "k", "a", "sil"},
         "WARNING: JPCommonLabel_push_word() in jpcommon_label: Xキ is wrong mora list.\n"},
        {"nothing but marks makes no word", {Word{"ー’"}}, {}, "First mora should not be long vowel symbol."},
        {"syllabic n cannot be devoiced", {Word{"ン’"}}, {"sil", "N", "sil"},
         "WARNING: JPCommonLabelPhoneme_convert_unvoice() in jpcommon_label: N cannot be unvoiced.\n"},
        {"question first", {Word{"？"}, Word{"カ"}}, {"sil", "k", "a", "sil"},
         "WARNING: JPCommonLabel_push_word() in jpcommon_label: First mora should not be question flag.\n"},
        {"small and rare kana", {Word{"ヴァヮヶグヮ"}}, {"sil", "v", "a", "w", "a", "k", "e", "gw", "a", "sil"}, ""},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because gtest allows one capture at a time and the output must
        // belong to this case alone.
        testing::internal::CaptureStderr();
        const std::vector<std::string> labels = labelsOf(c.words);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(phones(labels), c.phones) << c.name;
        // An empty warning isn't a skipped check: the case must then print nothing at all.
        if (*c.warning)
            EXPECT_NE(err.find(c.warning), std::string::npos) << c.name << ": " << err;
        else
            EXPECT_EQ(err, "") << c.name;
    }
}

TEST(JtalkPushWord, UnknownNamesTakeTheFirstCode) {
    testing::internal::CaptureStderr();
    const std::vector<std::string> labels = labelsOf({Word{"カ", 0, 0, "謎", "", "謎型", "謎形"}});
    const std::string err = testing::internal::GetCapturedStderr();
    // The word is still made and spoken; only its three codes are xx.
    EXPECT_EQ(field(labels[1], "/C:"), "xx_xx+xx");
    EXPECT_NE(err.find("WARNING: JPCommonLabelWord_initializel() in jpcommon_label: 謎 is unknown POS.\n"),
              std::string::npos);
    EXPECT_NE(err.find("WARNING: JPCommonLabelWord_initializel() in jpcommon_label: 謎型 is unknown conjugation type.\n"),
              std::string::npos);
    EXPECT_NE(err.find("WARNING: JPCommonLabelWord_initializel() in jpcommon_label: 謎形 is unknown conjugation form .\n"),
              std::string::npos);
    // The counterpart with known names, a verb because the * of a noun gives xx for type and form
    // anyway.
    const std::vector<std::string> known = labelsOf({Word{"カ", 0, 0, "動詞", "", "五段", "連用形"}});
    EXPECT_EQ(field(known[1], "/C:"), "20_1+1");
}

TEST(JtalkPushWord, EnglishTextsBecomeEnglishPhones) {
    // The first English text of an utterance makes a word of its own.
    EnglishStub::reset({"eng_hh", "eng_ax"});
    const std::vector<std::string> first = labelsOf({Word{"、", 0, 0, "記号", "Hi"}, Word{"カ", 0, 0}});
    EXPECT_EQ(phones(first), (Phones{"sil", "eng_hh", "eng_ax", "k", "a", "sil"}));
    EXPECT_EQ(field(first[1], "/C:"), "xx_xx+xx");  // 記号
    // One breath group, two phrases, three morae: the two English phones form the first phrase,
    // and カ with chain flag 0 opens the second. The 、 of the English word isn't spoken, as the
    // text takes the place of the pronunciation.
    EXPECT_EQ(field(first[1], "/K:"), "1+2-3");

    // "a" alone is spoken as "er"; phone names are cut at 15 characters.
    EnglishStub::reset({"eng_abcdefghijklmnopq", "eng_x"});
    const std::vector<std::string> cut = labelsOf({Word{"カ"}, Word{"カ", 0, 0, "名詞-普通名詞", "a"}});
    EXPECT_EQ(EnglishStub::texts(), (std::vector<std::string>{"er"}));
    // The first name keeps "eng_" and eleven letters, 4 + 11 = 15. The kana of the second word are
    // ignored in favour of its text.
    EXPECT_EQ(phones(cut), (Phones{"sil", "k", "a", "eng_abcdefghijk", "eng_x", "sil"}));

    // A pause before English stays pending and comes before the next Japanese mora.
    EnglishStub::reset({"eng_x"});
    const std::vector<std::string> pending =
        labelsOf({Word{"カ"}, Word{"、"}, Word{"カ", 0, 0, "名詞-普通名詞", "x"}, Word{"キ"}});
    EXPECT_EQ(phones(pending), (Phones{"sil", "k", "a", "eng_x", "pau", "k", "i", "sil"}));

    // No phone: no word, nothing else changes.
    EnglishStub::reset({});
    EXPECT_EQ(phones(labelsOf({Word{"、", 0, 0, "記号", "Hi"}, Word{"カ"}})), (Phones{"sil", "k", "a", "sil"}));
}

TEST(JtalkPushWord, ThroughTheEnglishFrontEnd) {
    // Starts at -1 so that the 0 expected below proves that the call wrote it.
    int count = -1;
    // The voice belongs to the process, so this branch runs only when nothing has started it yet.
    if (!getEngV()) {
        // Without the English voice: no record, no word.
        EXPECT_EQ(eng_parse("hello", &count), nullptr);
        EXPECT_EQ(count, 0);
        ASSERT_NE(InitEng(), nullptr);
    }
    char** records = eng_parse("hello", &count);
    ASSERT_NE(records, nullptr);
    ASSERT_GT(count, 0);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.emplace_back(records[i]);
        // The caller owns the records: each string is copied into names, then freed, and the array
        // goes last. The stub allocates the same way, so both can stand behind the same push.
        std::free(records[i]);
    }
    std::free(records);
    for (const std::string& n : names) EXPECT_EQ(n.rfind("eng_", 0), 0u) << n;

    JPCommonLabel label;
    JPCommonLabel_initialize(&label);
    JPCommonLabel_push_word("", &label, "カ", "名詞-普通名詞", "*", "*", 1, 0);
    JPCommonLabel_push_word("hello", &label, "、", "記号", "*", "*", 0, 0);
    // A null label is accepted and the call adds nothing, which the size below confirms.
    JPCommonLabel_push_word("", nullptr, "カ", "名詞-普通名詞", "*", "*", 1, 0);
    JPCommonLabel_make(&label);
    // The count of English phones plus four: sil, k and a before them, sil after. The English
    // phones therefore start at index 3, and the assertion guards the indexing below.
    ASSERT_EQ(JPCommonLabel_get_size(&label), count + 4);
    const std::string* feature = JPCommonLabel_get_feature(&label);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(jpcommon_test::phone(feature[3 + i]).rfind("eng_", 0), 0u) << feature[3 + i];
    // Comes last because it overwrites count, which the loop above still needs.
    EXPECT_EQ(eng_parse(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
