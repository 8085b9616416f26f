/*
 * Checks the English text clean-up on raw byte strings together with the linked list of SSML
 * attributes that runs beside the text. A test numbers the nodes with tagged, passes the text and
 * list to a function, then reads the numbers back with tags, so a lost, repeated or shifted node
 * shows as a wrong number. Lists go in with one node per character and must come out with one node
 * per byte. The first tests take single steps; the Respelling tests run the steps together,
 * without and with a list.
 */
#include "front-english/eng_preprocess.h"

#include <gtest/gtest.h>

#include "text_fixture.h"

namespace {

using english_text_test::setField;

// A list whose node k carries the tag "k" as its rate, so that alignment can be read back.
SSMLInfoStruct* tagged(size_t n) {
    SSMLInfoStruct* head = english_text_test::emptyList(n);
    size_t k = 0;
    for (SSMLInfoStruct* p = head; p; p = p->next, ++k) setField(p->rate, std::to_string(k).c_str());
    return head;
}

std::string tags(const SSMLInfoStruct* l) {
    std::string s;
    for (; l; l = l->next) s += (s.empty() ? "" : ",") + std::string(l->rate);
    return s;
}

// The destructor reads l when the scope ends, so it frees the head that a call stored through
// &h.l, not the one the test began with. Copying a holder would free the same list twice.
struct ListHolder {
    SSMLInfoStruct* l;
    ~ListHolder() { delete_ssml_info(l); }
};

TEST(Preprocess, HalfWidth) {
    // Full-width U+FF01 to U+FF5E lie a fixed 0xFEE0 above "!" to "~", and both ends of that range
    // are here. The wide blank U+3000 is outside it and needs its own rule.
    EXPECT_EQ(half("\xEF\xBC\xA1\xEF\xBD\x82\xEF\xBC\x91\xE3\x80\x80\xEF\xBC\x81\xEF\xBD\x9E"), "Ab1 !~");
    EXPECT_EQ(half("caf\xC3\xA9 \xE4\xB8\xAD"), "caf\xC3\xA9 \xE4\xB8\xAD");
    EXPECT_EQ(half("ab\xEF\xBC"), "ab\xEF\xBC");  // a cut sequence is copied as it is
}

TEST(Preprocess, FilterNonEnglish) {
    ListHolder h{tagged(5)};
    // Five nodes stand for five characters although the text has seven bytes. Node 2 leaves with
    // the Chinese character.
    EXPECT_EQ(filter_noeng("ab\xE4\xB8\xAD" "cd", &h.l), "abcd");
    EXPECT_EQ(tags(h.l), "0,1,3,4");
    ListHolder first{tagged(3)};
    // The first two characters go, so the head itself changes; this is why the address of the
    // pointer is passed.
    EXPECT_EQ(filter_noeng("\xE4\xB8\xAD\xC3\xA9x", &first.l), "x");
    EXPECT_EQ(tags(first.l), "2");
    // Three nodes cannot cover five characters: the text comes back empty and the pointer null,
    // which leaves the test nothing to free.
    SSMLInfoStruct* shortList = tagged(3);
    EXPECT_EQ(filter_noeng("ab\xE4\xB8\xAD" "cd", &shortList), "");
    EXPECT_EQ(shortList, nullptr);
    // A null list means text without attributes, not a list that is too short, so the text is
    // still filtered.
    SSMLInfoStruct* none = nullptr;
    EXPECT_EQ(filter_noeng("a\xC3\xA9", &none), "a");
}

TEST(Preprocess, ReplaceKeepsTheListAligned) {
    // Each byte of a replacement takes the node of the first byte replaced: in "abcab" the two
    // "ab" leave nodes 0 and 3, with 2 for "c". "Hi Hi" puts the searched text into its own
    // replacement, so the search must go on behind what was inserted or it would not end. A null
    // tags field skips the node check.
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* out;
        const char* tags;
    } cases[] = {
        {"a&b", "&", " and ", "a and b", "0,1,1,1,1,1,2"},
        {"xax", "x", "", "a", "1"},
        {"abcab", "ab", "Z", "ZcZ", "0,2,3"},
        {"Hi Hi", "Hi", "hi there Hi", "hi there Hi hi there Hi", nullptr},
        {"abc", "q", "zz", "abc", "0,1,2"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ListHolder h{tagged(text.size())};
        ReplaceStringInPlace(text, c.from, c.to, &h.l);
        EXPECT_EQ(text, c.out) << c.text;
        EXPECT_EQ(static_cast<size_t>(get_len(h.l)), text.size()) << c.text;
        if (c.tags) {
            EXPECT_EQ(tags(h.l), c.tags) << c.text;
        }
        // align_length gives the same list for one replacement.
        std::string once = c.text;
        const size_t at = once.find(c.from);
        // align_length handles one position, so the comparison needs exactly one occurrence; of
        // the cases above only "a&b" qualifies.
        if (at != std::string::npos && once.find(c.from, at + 1) == std::string::npos) {
            ListHolder a{tagged(once.size())};
            a.l = align_length(c.from, c.to, static_cast<int>(at), a.l);
            EXPECT_EQ(tags(a.l), tags(h.l)) << c.text;
        }
    }
    // Occurrences that the rule keeps stay with their own nodes.
    {
        std::string t = "1-2 a-b";
        ListHolder k{tagged(t.size())};
        // The rule gets the text and the position of the match, and true keeps it. The dash at 1
        // follows "1" and stays; the one at 5 becomes three bytes, all with node 5.
        ReplaceStringInPlaceExcept(t, "-", " - ", &k.l,
                                   [](const std::string& x, size_t at) { return at > 0 && x[at - 1] == '1'; });
        EXPECT_EQ(t, "1-2 a - b");
        EXPECT_EQ(tags(k.l), "0,1,2,3,4,5,5,5,6");
    }
    std::string text = "abc";
    // Two nodes against three bytes is refused even though "zz" does not occur, so the lengths
    // count whether or not anything is replaced.
    SSMLInfoStruct* wrong = tagged(2);
    ReplaceStringInPlace(text, "zz", "y", &wrong);
    EXPECT_EQ(text, "");
    EXPECT_EQ(wrong, nullptr);
    std::string plain = "a&b";
    ReplaceStringInPlace(plain, "&", " and ", nullptr);
    EXPECT_EQ(plain, "a and b");
}

TEST(Preprocess, CapitalsAndCase) {
    EXPECT_EQ(split_upper_letter("ABC", nullptr), "A B C");
    EXPECT_EQ(split_upper_letter("xYz", nullptr), "xYz");
    EXPECT_EQ(split_upper_letter("Ab", nullptr), "Ab");
    EXPECT_EQ(split_upper_letter("", nullptr), "");
    ListHolder h{tagged(3)};
    // The list is passed by value, so the head must stay the same node while others are added
    // behind it. Both blanks take the node of "S".
    EXPECT_EQ(split_upper_letter("USA", h.l), "U S A");
    EXPECT_EQ(tags(h.l), "0,1,1,1,2");
    EXPECT_EQ(str2lower("AbC1"), "abc1");
    EXPECT_TRUE(is_upper_and_size_eq_2("US"));
    EXPECT_FALSE(is_upper_and_size_eq_2("USA"));
    EXPECT_EQ(lower_letter("HELLO US  Ok", nullptr), "hello US  ok");
}

TEST(Preprocess, Sentences) {
    struct Case {
        const char* text;
        std::vector<std::string> sentences;
    } cases[] = {
        {"I like it. You are good.", {"I like it.", " You are good."}},
        {"Mr. Smith went home.", {"Mr. Smith went home."}},
        {"It costs 3.5 dollars.", {"It costs 3.5 dollars."}},
        {"In 2019. Next year.", {"In 2019. Next year."}},
        {"no stop here", {"no stop here"}},
        {"done. ..", {"done."}},
        {".abc", {".abc"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> s;
        std::vector<SSMLInfoStruct*> lists;
        // With a null list the sentences are still cut, but no lists are added.
        eng_pre_split_sentence(c.text, nullptr, s, lists);
        EXPECT_EQ(s, c.sentences) << c.text;
        EXPECT_TRUE(lists.empty());
    }
    const std::string text = "I go. We run. ..";
    std::vector<std::string> s;
    std::vector<SSMLInfoStruct*> lists;
    // The function takes over the list and hands it back in pieces, which the test frees one by
    // one. Of 16 nodes, 5 and 8 come back; the last three belonged to " ..", which makes no
    // sentence.
    eng_pre_split_sentence(text, tagged(text.size()), s, lists);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(tags(lists[0]), "0,1,2,3,4");
    EXPECT_EQ(tags(lists[1]), "5,6,7,8,9,10,11,12");
    for (SSMLInfoStruct* l : lists) delete_ssml_info(l);
}

TEST(Respelling, PlainForm) {
    // "No." becomes "number " only before a digit, and a blank already there stays, hence two
    // blanks for "No. 5". Colons and dashes beside digits stay, while "a-b" and "c:d" change.
    const std::pair<const char*, const char*> cases[] = {
        {"No. 5", "number  5"},
        {"No.5", "number 5"},
        {"No. A", "No. A"},
        {"a 5mm summer Hmm", "a 5 million  su million er H million "},
        {"His USB", "his  u s B"},
        {"don't \"say\"", "dont say"},
        {"Monday January monday", "Mondday Janyoury monday"},
        {"Q&A", " Q and ae "},
        {"FBI", "FBI"},
        {"at 10:30, 3-4 -2 a-b c:d", "at 10:30, 3-4 -2 a b c : d"},
        {"MY APP", "MY  app "},
    };
    for (const auto& [in, out] : cases) {
        std::string t = in;
        eng_preprocess(t, 'j');
        EXPECT_EQ(t, out) << in;
    }
    // The letter passed decides whether an opening "A" is respelled: 'c' does it, 'j' does not.
    std::string a = "A book";
    eng_preprocess(a, 'c');
    EXPECT_EQ(a, " ae ,book");
    a = "A book";
    eng_preprocess(a, 'j');
    EXPECT_EQ(a, "A book");
}

TEST(Respelling, SsmlFormKeepsTheList) {
    struct Case {
        const char* text;
        char mode;
        const char* out;
    } cases[] = {
        {"A book", 'e', " ae ,book"},
        {"FBI on Monday", 'c', "F B I on Mondday"},
        {"\xEF\xBC\xA1\xE4\xB8\xAD-b", 'c', "A b"},
        {"APP & DATA", 'c', "A P P  and  D A T A"},
        {"It's 10:30", 'e', "Its 10:30"},
        // Numbers keep their colons and dashes; other colons and dashes are spaced out as before.
        {"Note: pages 10-20, call 555-0199, -5 degrees, x-ray", 'e',
         "Note :  pages 10-20, call 555-0199, -5 degrees, x ray"},
        {"Henry VIII and XIV. but IBM", 'e', "Henry VIII and XIV. but I B M"},
    };
    for (const Case& c : cases) {
        std::string t = c.text;
        // One node per character of the input.
        size_t chars = 0;
        // The lead byte gives the step, so a three-byte character counts once: the third case has
        // 8 bytes but 4 nodes.
        for (size_t i = 0; i < t.size(); i += static_cast<size_t>(ts_utf8_sequence_length(t[i]))) ++chars;
        ListHolder h{tagged(chars)};
        eng_preprocess_ssml(t, c.mode, &h.l);
        EXPECT_EQ(t, c.out) << c.text;
        EXPECT_EQ(static_cast<size_t>(get_len(h.l)), t.size()) << c.text;
    }
    // The attributes stay on the bytes they came with, through every step.
    const std::pair<const char*, const char*> aligned[] = {
        {"x&y", "0,1,1,1,1,1,2"},                      // " and " takes the node of "&"
        {"\xEF\xBC\xA1" "B\xE4\xB8\xAD" "c", "0,1,1,3"},  // full-width A, B, a dropped character, c
    };
    for (const auto& [in, want] : aligned) {
        std::string t = in;
        size_t chars = 0;
        for (size_t i = 0; i < t.size(); i += static_cast<size_t>(ts_utf8_sequence_length(t[i]))) ++chars;
        ListHolder h{tagged(chars)};
        eng_preprocess_ssml(t, 'c', &h.l);
        EXPECT_EQ(tags(h.l), want) << in << " -> " << t;
    }
    std::string onlyChinese = "\xE4\xB8\xAD\xE6\x96\x87";
    ListHolder h{tagged(2)};
    eng_preprocess_ssml(onlyChinese, 'c', &h.l);
    EXPECT_EQ(onlyChinese, "");
    EXPECT_EQ(h.l, nullptr);
}

}  // namespace
