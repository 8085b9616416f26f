/*
 * Checks the small steps around the text analyser one at a time, each on hand-made data instead of
 * a whole request. They settle the character alignment, correct syllable counts for merged 儿,
 * close the record list and turn it into labels, spot text that needs normalising, load user words
 * and pick out English labels. Most of them change the list they are given, so the tests compare
 * that list after the call. Only the user dictionary test needs a segmenter, built from the small
 * fixture block.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cws_fixture.h"
#include "front/cws/rnn_cws.h"
#include "front/interface/driver_steps.h"
#include "front/interface/english_fragments.h"

namespace {

using front::Alignment;

std::vector<int> positions(const Alignment& a) {
    std::vector<int> out;
    for (const auto& e : a) out.push_back(e.second);
    return out;
}

// -2 marks an inserted character and -3 a discarded one. Discarded entries vanish, and an inserted
// one takes the position kept before it: 0 -3 -2 3 becomes 0 0 3. With nothing kept before it, it
// takes the next position, so -2 -2 4 5 becomes 4 4 4 5, and with no position at all it gets 0.
TEST(FinishAlignment, DiscardedGoInsertedTakeTheirNeighbour) {
    struct Case {
        const char* name;
        std::vector<int> in;
        std::vector<int> out;
    };
    const std::vector<Case> cases = {
        {"inserted after a character", {0, 1, -2, -2, 2}, {0, 1, 1, 1, 2}},
        {"discarded removed", {0, -3, -3, 3}, {0, 3}},
        {"inserted after discarded", {0, -3, -2, 3}, {0, 0, 3}},
        {"inserted first takes the next position", {-2, -2, 4, 5}, {4, 4, 4, 5}},
        {"inserted first after discarded", {-3, -2, 7}, {7, 7}},
        {"nothing but inserted", {-2, -2}, {0, 0}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        Alignment a;
        // The character is the same for each entry, as only the positions are compared.
        for (int p : c.in) a.emplace_back(L'字', p);
        front::finish_alignment(a);
        EXPECT_EQ(positions(a), c.out) << c.name;
    }
}

// Only the pinyin code of each syllable is set; the other fields keep their defaults.
core_type::word word(const std::string& text, std::vector<uint16_t> codes) {
    core_type::word w;
    w.text = text;
    for (uint16_t c : codes) {
        core_type::syllable s;
        s.pinyin = c;
        w.syllables.push_back(s);
    }
    return w;
}

TEST(Erhua, MergedErLowersTheCountOfItsPiece) {
    // pieces: "一点儿" (3 syllables by count), "儿童" (2), "玩儿" (2)
    const std::vector<std::string> pieces = {"一点儿", "儿童", "玩儿"};
    // Code 83 marks a 儿 merged into the syllable before it, and each one takes 1 off the count of
    // its piece: 一点儿 goes from 3 to 2 and 玩儿 from 2 to 1. The 儿 of 儿童 has an ordinary code, so
    // that count stays. The pieces form one flat list while the words are spread over two
    // sentences, so matching has to carry on across the sentence limit.
    std::vector<std::vector<core_type::word>> sentences = {
        {word("一点儿", {1, 2, 83}), word("儿童", {4, 5})}, {word("玩儿", {6, 83})}};
    std::vector<int> counts = {3, 2, 2};
    front::erhua_correction(pieces, counts, sentences);
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 1}));
}

TEST(Erhua, DisagreeingListsNeverReadPastThem) {
    // The pieces hold more "儿" than the words, and a word lacks its syllables.
    const std::vector<std::string> pieces = {"儿儿", "儿"};
    // The pieces hold three 儿 but the words only two, and the second word has no syllable to look
    // at. Only the first 儿 is known to be merged, so 2 1 becomes 1 1.
    std::vector<std::vector<core_type::word>> sentences = {{word("儿", {83}), word("儿", {})}};
    std::vector<int> counts = {2, 1};
    front::erhua_correction(pieces, counts, sentences);
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
    // The second piece has no count here. The first still loses its 1, from 5 to 4, and the list
    // must not grow.
    std::vector<int> fewer = {5};  // fewer counts than pieces
    front::erhua_correction(pieces, fewer, sentences);
    EXPECT_EQ(fewer, (std::vector<int>{4}));
}

// The last record inherits break time and strength from the one before it, each only where its own
// field is empty.
TEST(RecordList, BreakFieldsPropagate) {
    struct Case {
        const char* name;
        std::string prev_time, prev_strength, last_time, last_strength;
        std::string time, strength;
    };
    const std::vector<Case> cases = {
        {"empty fields take the previous", "200ms", "weak", "", "", "200ms", "weak"},
        {"own fields stay", "200ms", "weak", "1s", "strong", "1s", "strong"},
        {"an empty previous strength is not copied", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        std::vector<front::Xlab> r(2);
        r[0].ssml_break_time = c.prev_time;
        r[0].ssml_break_strength = c.prev_strength;
        r[1].ssml_break_time = c.last_time;
        r[1].ssml_break_strength = c.last_strength;
        front::propagate_break_fields(r);
        EXPECT_EQ(r[1].ssml_break_time, c.time) << c.name;
        EXPECT_EQ(r[1].ssml_break_strength, c.strength) << c.name;
    }
    // A single record has no predecessor to copy from and must stay as it is.
    std::vector<front::Xlab> one(1);
    front::propagate_break_fields(one);
    EXPECT_TRUE(one[0].ssml_break_time.empty());
}

// The list has to end in "sil": a final "pau" or "eng_sp" is replaced, a final spoken phone gets a
// "sil" after it, and an existing "sil", even a lone one, is not doubled.
TEST(RecordList, ClosingSilence) {
    struct Case {
        std::vector<std::string> phones;
        std::vector<std::string> closed;
    };
    const std::vector<Case> cases = {
        {{"sil", "a"}, {"sil", "a", "sil"}},
        {{"sil", "a", "pau"}, {"sil", "a", "sil"}},
        {{"sil", "eng_ay", "eng_sp"}, {"sil", "eng_ay", "sil"}},
        {{"sil", "a", "sil"}, {"sil", "a", "sil"}},
        {{"sil"}, {"sil"}},
    };
    for (const auto& c : cases) {
        std::vector<front::Xlab> records;
        for (const auto& p : c.phones) records.emplace_back(p);
        if (records.size() > 1) records[1].break_level = 5;
        std::vector<std::string> labels = {"kept"};
        front::finish_records(records, "strong", "500ms", labels);
        std::vector<std::string> phones;
        for (const auto& r : records) phones.push_back(r.phone);
        EXPECT_EQ(phones, c.closed);
        // Each record gives one label, appended behind what the list already held, hence the one
        // extra. Stopping here on a mismatch keeps the element accesses below within the list.
        ASSERT_EQ(labels.size(), records.size() + 1);
        EXPECT_EQ(labels[0], "kept");
        EXPECT_EQ(labels.back().substr(0, 5), "-sil+");
        // The strength and time passed in end up on the first record.
        EXPECT_EQ(records[0].ssml_break_strength, "strong");
        EXPECT_EQ(records[0].ssml_break_time, "500ms");
    }
}

// A match needs full-width ＰＭ, in either case, followed by a full-width digit, with blanks or a
// tab allowed between them. It may stand anywhere in the text; half-width letters or a missing
// digit give no match.
TEST(ForcedNormalisation, FullWidthTimes) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"ＰＭ３", true},       {L"at ｐｍ ２５", true}, {L"ＰＭ２．５ ７", true}, {L"ＰＭ\t９ok", true},
        {L"PM3", false},         {L"ＰＭ", false},         {L"ＭＰ３", false},       {L"", false},
    };
    for (const auto& [text, forced] : cases) EXPECT_EQ(front::matches_forced_normalisation(text), forced) << text;
}

TEST(UserDictionary, LinesAndTheirVerdicts) {
    const std::string block = front_test::cwsBlock();
    // The cursor gets a bare pointer and length, so the block is kept in a named string that
    // outlives it.
    tts::Cursor c(block.data(), block.size());
    rnn_cws::cws_model cws(c);
    ASSERT_TRUE(cws.ok());
    EXPECT_TRUE(front::add_user_word(cws, " \t甲乙 \n")) << "surrounding blanks are stripped";
    // Depends on the call before it: the same word, stripped of its blanks, is already in the
    // dictionary.
    EXPECT_FALSE(front::add_user_word(cws, "甲乙")) << "already added";
    EXPECT_FALSE(front::add_user_word(cws, "   "));
    EXPECT_FALSE(front::add_user_word(cws, "甲 乙 丙"));
    // One unreadable line makes the whole call return -1, even though the first line is a valid
    // word.
    EXPECT_EQ(front::add_user_dict(cws, "丙丁\n甲 乙 丙"), -1);
    // Empty text is no error, but it replaces the earlier content: 甲乙 was added above, yet the
    // dictionary is inactive afterwards.
    EXPECT_EQ(front::add_user_dict(cws, ""), 0);
    EXPECT_FALSE(cws.user_dict_active()) << "an empty dictionary is open but holds nothing";
    EXPECT_EQ(front::add_user_dict(cws, "丙丁\n戊己"), 0);
    EXPECT_TRUE(cws.user_dict_active());
}

// The label is what follows the first "AAA;", so a second marker stays part of it. An entry
// without a marker adds nothing, while one that ends at its marker adds an empty label.
TEST(EnglishVoiceLabels, TextAfterTheFirstMarker) {
    std::vector<std::string> texts = {"eng_hh ;--;AAA;hh^x-l+o;AAA;", "no marker", "AAA;"};
    // The entries point into the strings of texts, which must therefore stay unchanged while they
    // are in use.
    std::vector<char*> entries;
    for (auto& t : texts) entries.push_back(t.data());
    entries.push_back(nullptr);
    std::vector<std::string> labels;
    // The count of 4 includes the null entry, which has to be skipped.
    front::append_english_labels(entries.data(), 4, labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"hh^x-l+o;AAA;", ""}));
}

}  // namespace
