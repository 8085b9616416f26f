// The word list: feature-string parsing (accents, chain flags, compounds), setters and their
// warnings, linking, silent-word removal, and the print form read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "front-japan/jtalk/njd/mecab2njd.h"
#include "front-japan/jtalk/njd/njd.h"
#include "njd_fixture.h"

namespace {

using njd_test::lines;
using njd_test::print_form;

struct FeatureCase {
  // Becomes part of the test's name through the generator at the end of the suite, so it must be
  // unique there and hold only letters, digits and underscores.
  const char* name;
  std::vector<std::string> features;
  std::string expected;  // print form
  std::string warnings;  // standard error
};

class FeatureParse : public testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureParse, PrintsExpectedNodes) {
  const FeatureCase& c = GetParam();
  NJD njd;
  // The capture spans the parse alone, and the text is compared exactly. A case with an empty
  // warnings string thus demands that the parse be silent.
  testing::internal::CaptureStderr();
  mecab2njd(&njd, c.features);
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(print_form(njd), c.expected);
  EXPECT_EQ(warnings, c.warnings);
}

// Both parser warnings end in a line feed, which the comparison includes; the warnings of NJD_load
// tested further down have none.
const char kAccentEmpty[] = "WARNING: NJDNode_load() in njd_node: Accent is empty.\n";
const char kMoraEmpty[] = "WARNING: NJDNode_load() in njd_node: Mora size is empty.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FeatureParse,
    testing::Values(
        FeatureCase{"dictionary_word",
                    {"円,名詞,接尾,助数詞,*,*,*,円,エン,エン,1/2,C3"},
                    lines({"円,名詞,接尾,助数詞,*,*,*,円,エン,エン,1/2,C3,-1"}),
                    ""},
        FeatureCase{"accent_one_of_three", {"あ,名詞,*,*,*,*,*,あ,ア,ア,1/3,*"}, lines({"あ,名詞,*,*,*,*,*,あ,ア,ア,1/3,*,-1"}), ""},
        FeatureCase{"accent_empty", {"あ,名詞,*,*,*,*,*,あ,ア,ア,/3,*"}, lines({"あ,名詞,*,*,*,*,*,あ,ア,ア,0/3,*,-1"}), kAccentEmpty},
        FeatureCase{"mora_empty", {"あ,名詞,*,*,*,*,*,あ,ア,ア,2/,*"}, lines({"あ,名詞,*,*,*,*,*,あ,ア,ア,2/0,*,-1"}), kMoraEmpty},
        FeatureCase{"mora_ends_at_colon", {"あ,名詞,*,*,*,*,*,あ,ア,ア,1/2:5,*"}, lines({"あ,名詞,*,*,*,*,*,あ,ア,ア,1/2,*,-1"}), ""},
        FeatureCase{"symbol_star_accent",
                    {"？,記号,一般,*,*,*,*,？,？,？,*/*,*"},
                    lines({"？,記号,一般,*,*,*,*,？,？,？,0/0,*,-1"}),
                    ""},
        FeatureCase{"unknown_word_seven_columns",
                    {"ＡＢＣ,名詞,固有名詞,組織,*,*,*"},
                    lines({"ＡＢＣ,名詞,固有名詞,組織,*,*,*,*,*,*,0/0,*,-1"}),
                    ""},
        FeatureCase{"surface_only", {"x"}, lines({"x,*,*,*,*,*,*,*,*,*,0/0,*,-1"}), ""},
        FeatureCase{"chain_flag_one", {"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,1"}, lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,1"}), ""},
        FeatureCase{"chain_flag_zero", {"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,0"}, lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,0"}), ""},
        FeatureCase{"chain_flag_01", {"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,01"}, lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,-1"}), ""},
        FeatureCase{"chain_flag_blank_1", {"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*, 1"}, lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,-1"}), ""},
        FeatureCase{"extra_fields_ignored",
                    {"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,1,junk,more"},
                    lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,1"}),
                    ""},
        FeatureCase{"two_part_compound",
                    {"今日は,名詞,副詞可能,*,*,*,*,今日:は,キョウ:ワ,キョー:ワ,1/2:0/1,C1,1"},
                    lines({"今日,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1,1",
                           "は,名詞,副詞可能,*,*,*,*,は,ワ,ワ,0/1,C1,0"}),
                    ""},
        // The last part takes the surface left after the earlier orig parts' bytes.
        FeatureCase{"compound_rest_of_surface",
                    {"行った,動詞,自立,*,*,*,*,行く:た,イッ:タ,イッ:タ,0/2:0/1,*"},
                    lines({"行く,動詞,自立,*,*,*,*,行く,イッ,イッ,0/2,*,-1",
                           "た,動詞,自立,*,*,*,*,た,タ,タ,0/1,*,0"}),
                    ""},
        FeatureCase{"compound_orig_longer_than_surface",
                    {"ab,名詞,*,*,*,*,*,abc:d,ア:イ,ア:イ,1/1:0/1,*"},
                    lines({"abc,名詞,*,*,*,*,*,abc,ア,ア,1/1,*,-1", "*,名詞,*,*,*,*,*,d,イ,イ,0/1,*,0"}),
                    ""},
        FeatureCase{"compound_with_missing_parts",
                    {"xyz,名詞,*,*,*,*,*,x:y,ア,ア,1/1/1,*"},
                    lines({"x,名詞,*,*,*,*,*,x,ア,ア,1/1,*,-1", "yz,名詞,*,*,*,*,*,y,*,*,0/0,*,0"}),
                    std::string(kAccentEmpty) + kMoraEmpty},
        FeatureCase{"three_features_in_order",
                    {"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*", "bc,名詞,*,*,*,*,*,b:c,ビ:シ,ビ:シ,1/1:1/1,*", "d"},
                    lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,*,-1", "b,名詞,*,*,*,*,*,b,ビ,ビ,1/1,*,-1",
                           "c,名詞,*,*,*,*,*,c,シ,シ,1/1,*,0", "d,*,*,*,*,*,*,*,*,*,0/0,*,-1"}),
                    ""}),
    [](const testing::TestParamInfo<FeatureCase>& info) { return std::string(info.param.name); });

TEST(NjdFeatureParse, CompoundChainIsLinkedBothWaysAndTailIsLast) {
  NJD njd;
  // The null entry is skipped, not turned into an empty word: three parts of the compound and d
  // make four nodes. The count 3 covers the array including the null.
  const char* features[] = {"abc,名詞,*,*,*,*,*,a:b:c,ア:イ:ウ,ア:イ:ウ,1/1:1/1:1/1,*", nullptr, "d"};
  mecab2njd(&njd, features, 3);
  // Fatal on purpose, since the walk below dereferences the head.
  ASSERT_EQ(NJD_get_size(&njd), 4);
  const NJDNode* node = njd.head;
  EXPECT_EQ(node->prev, nullptr);
  // Stops on the last node instead of running to null, so that node can be compared with the tail
  // afterwards.
  for (; node->next != nullptr; node = node->next) EXPECT_EQ(node->next->prev, node);
  EXPECT_EQ(node, njd.tail);
  EXPECT_EQ(NJDNode_get_string(njd.tail), "d");
}

TEST(NjdNode, SettersKeepTheStarConventionAndWarnOnNegatives) {
  NJDNode node;
  NJDNode_set_pos(&node, "名詞");
  // A star stands for an absent value. Setting an empty or null string replaces the earlier value
  // with the star instead of leaving it or storing nothing.
  NJDNode_set_pos(&node, "");
  EXPECT_EQ(NJDNode_get_pos(&node), "*");
  NJDNode_set_read(&node, "ア");
  NJDNode_set_read(&node, static_cast<const char*>(nullptr));
  EXPECT_EQ(NJDNode_get_read(&node), "*");
  // Adding to a field that still holds the star replaces the star, so the result is カナ and not
  // *カナ. A null adds nothing.
  NJDNode_add_pron(&node, "カ");
  NJDNode_add_pron(&node, "ナ");
  NJDNode_add_pron(&node, static_cast<const char*>(nullptr));
  EXPECT_EQ(NJDNode_get_pron(&node), "カナ");

  testing::internal::CaptureStderr();
  NJDNode_set_acc(&node, -1);
  NJDNode_set_mora_size(&node, -2);
  // The add functions check the sum, not the amount added: 2 - 3 = -1 and 1 - 2 = -1 are both
  // below zero, so each warns and stores 0.
  NJDNode_set_acc(&node, 2);
  NJDNode_add_acc(&node, -3);
  NJDNode_set_mora_size(&node, 1);
  NJDNode_add_mora_size(&node, -2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: NJDNode_set_acc() in njd_node: Accent must be positive value.\n"
            "WARNING: NJDNode_set_mora_size() in njd_node: Mora size must be positive value.\n"
            "WARNING: NJDNode_add_acc() in njd_node: Accent must be positive value.\n"
            "WARNING: NJDNode_add_mora_size() in njd_node: Mora size must be positive value.\n");
  EXPECT_EQ(NJDNode_get_acc(&node), 0);
  EXPECT_EQ(NJDNode_get_mora_size(&node), 0);
  // The chain flag has no range check; a value outside -1, 0 and 1 is stored as given, without a
  // warning.
  NJDNode_set_chain_flag(&node, -7);
  EXPECT_EQ(NJDNode_get_chain_flag(&node), -7);
}

TEST(NjdNode, CopyTakesEveryFieldButTheLinks) {
  NJDNode a, b, neighbour;
  NJDNode_load(&a, "今日,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1,1");
  // The link is set before the copy so that an overwrite by a's null link would show. The
  // neighbour lives on the stack, so NJDNode_clear further down may drop the link but must not
  // free the node behind it.
  b.next = &neighbour;
  NJDNode_copy(&b, &a);
  std::string printed_a, printed_b;
  NJDNode_sprint(&a, printed_a, "|");
  NJDNode_sprint(&b, printed_b, "|");
  EXPECT_EQ(printed_b, printed_a);
  // Compared with fixed text as well, since two nodes that both lost a field would still print
  // alike.
  EXPECT_EQ(printed_b, "今日,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1,1|");
  EXPECT_EQ(b.next, &neighbour);
  NJDNode_clear(&b);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(NJDNode_get_string(&b), "*");
  EXPECT_EQ(NJDNode_get_chain_flag(&b), -1);
}

TEST(NjdNode, InsertLinksAChainBetweenNeighbours) {
  NJD njd;
  // Loads the two outer neighbours; b and c are linked to each other by hand below, because the
  // insert is given just the first node of the chain and has to find its end by itself.
  NJD_load(&njd, "a,*,*,*,*,*,*,*,*,ア,0/1,*,-1\nd,*,*,*,*,*,*,*,*,ド,0/1,*,-1\n");
  auto b = std::make_unique<NJDNode>();
  auto c = std::make_unique<NJDNode>();
  NJDNode_set_string(b.get(), "b");
  NJDNode_set_string(c.get(), "c");
  b->next = c.get();
  c->prev = b.get();
  // Until this succeeds the unique_ptrs own b and c, so a failed assertion still frees them.
  ASSERT_EQ(NJDNode_insert(njd.head, njd.tail, b.get()), 1);
  // Both nodes are now reachable from njd. Without the releases the unique_ptrs, which are
  // destroyed before njd, would delete nodes that are still linked in the list.
  b.release();
  c.release();
  std::string surfaces;
  for (const NJDNode* n = njd.head; n != nullptr; n = n->next) surfaces += NJDNode_get_string(n);
  // The second walk follows prev, which the first never reads; an insert that set only the forward
  // links would pass the first check and fail here.
  std::string backwards;
  for (const NJDNode* n = njd.tail; n != nullptr; n = n->prev) backwards += NJDNode_get_string(n);
  EXPECT_EQ(surfaces, "abcd");
  EXPECT_EQ(backwards, "dcba");
}

// A missing neighbour is reported and nothing is linked; the process carries on.
TEST(NjdNode, InsertWithoutNeighbourWarnsAndLinksNothing) {
  NJDNode prev, next, node;
  testing::internal::CaptureStderr();
  // Each side is left out in turn. The return value 0 tells the caller that the node was not
  // taken, so its ownership stays where it was.
  EXPECT_EQ(NJDNode_insert(&prev, nullptr, &node), 0);
  EXPECT_EQ(NJDNode_insert(nullptr, &next, &node), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: NJDNode_insert() in njd_node: NJDNodes are not specified.\n"
            "ERROR: NJDNode_insert() in njd_node: NJDNodes are not specified.\n");
  // Looks at both neighbours and the node, because a half-done insert could leave one of them
  // pointing at a list it is not in.
  EXPECT_EQ(prev.next, nullptr);
  EXPECT_EQ(next.prev, nullptr);
  EXPECT_EQ(node.prev, nullptr);
  EXPECT_EQ(node.next, nullptr);
}

struct SilentCase {
  const char* name;
  std::string in;
  std::string out;
};

class SilentRemoval : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentRemoval, RemovesWordsWithoutPronAndRelinks) {
  NJD njd;
  NJD_load(&njd, GetParam().in);
  NJD_remove_silent_node(&njd);
  EXPECT_EQ(print_form(njd), GetParam().out);
  if (njd.head == nullptr) {
    // An emptied list must clear the tail too, or it would go on pointing at a removed node.
    EXPECT_EQ(njd.tail, nullptr);
  } else {
    // When the first or last word goes, the word that takes its place must lose its outward link,
    // or a walk would run on into a removed node.
    EXPECT_EQ(njd.head->prev, nullptr);
    EXPECT_EQ(njd.tail->next, nullptr);
    int backwards = 0;
    // Counting through prev finds a word whose back link was not mended, which the printed form
    // may not show.
    for (const NJDNode* n = njd.tail; n != nullptr; n = n->prev) ++backwards;
    EXPECT_EQ(backwards, NJD_get_size(&njd));
  }
}

// The pronunciation alone decides: b in head_and_tail stays with a starred reading because its
// pronunciation is ビ. The cases cover the three relinking situations, which are a list that
// empties, both ends, and a gap between two words.
INSTANTIATE_TEST_SUITE_P(
    Cases, SilentRemoval,
    testing::Values(SilentCase{"all_silent", lines({"a,*,*,*,*,*,*,*,*,*,0/0,*,-1", "b,*,*,*,*,*,*,*,*,*,0/0,*,-1"}), ""},
                    SilentCase{"head_and_tail",
                               lines({"a,*,*,*,*,*,*,*,*,*,0/0,*,-1", "b,*,*,*,*,*,*,*,*,ビ,0/1,*,-1",
                                      "c,*,*,*,*,*,*,*,*,*,0/0,*,-1"}),
                               lines({"b,*,*,*,*,*,*,*,*,ビ,0/1,*,-1"})},
                    SilentCase{"middle",
                               lines({"a,*,*,*,*,*,*,*,*,ア,0/1,*,-1", "b,*,*,*,*,*,*,*,*,*,0/0,*,-1",
                                      "c,*,*,*,*,*,*,*,*,シ,0/1,*,-1"}),
                               lines({"a,*,*,*,*,*,*,*,*,ア,0/1,*,-1", "c,*,*,*,*,*,*,*,*,シ,0/1,*,-1"})}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

TEST(NjdPrintForm, LoadReadsBackWhatPrintWrote) {
  // Holds the awkward values: a chain rule with slashes of its own, which must not be mistaken for
  // the accent's slash, a starred surface, and chain flags of 1, -1 and 0.
  const std::string text = lines({"今日,名詞,副詞可能,*,*,*,*,今日,キョウ,キョー,1/2,C1,1",
                                  "は,助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,名詞%F1/動詞%F2@0,-1",
                                  "*,*,*,*,*,*,*,*,*,、,0/0,*,0"});
  NJD njd;
  NJD_load(&njd, text);
  EXPECT_EQ(print_form(njd), text);
  EXPECT_EQ(NJDNode_get_string(njd.tail), "*");
}

struct LoadCase {
  const char* name;
  std::string in;
  std::string out;
};

class PrintFormLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(PrintFormLoad, ReadsCompleteRecords) {
  NJD njd;
  NJD_load(&njd, GetParam().in);
  EXPECT_EQ(print_form(njd), GetParam().out);
}

// Line ends and tabs before a record are skipped, and the last record needs no line end. An empty
// field inside a record drops that record and ends the load, so c is lost although it is complete,
// while the records before it stay. An empty first field is different: it is read as a star and
// the record is kept. An accent of -4 is stored as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintFormLoad,
    testing::Values(
        LoadCase{"crlf_and_tabs_between_records", "\r\n\ta,*,*,*,*,*,*,*,*,ア,1/1,*,0\r\n\r\nb,*,*,*,*,*,*,*,*,ビ,0/1,*,1",
                 lines({"a,*,*,*,*,*,*,*,*,ア,1/1,*,0", "b,*,*,*,*,*,*,*,*,ビ,0/1,*,1"})},
        LoadCase{"empty_field_drops_the_record_and_stops",
                 lines({"a,*,*,*,*,*,*,*,*,ア,1/1,*,0", "b,*,,*,*,*,*,*,*,ビ,0/1,*,1", "c,*,*,*,*,*,*,*,*,シ,0/1,*,1"}),
                 lines({"a,*,*,*,*,*,*,*,*,ア,1/1,*,0"})},
        LoadCase{"record_cut_at_the_end", "a,*,*,*,*,*,*,*,*,ア,1/1,*,0\nb,*,*,*", lines({"a,*,*,*,*,*,*,*,*,ア,1/1,*,0"})},
        LoadCase{"empty_first_field", ",*,*,*,*,*,*,*,*,ア,1/1,*,0\n", lines({"*,*,*,*,*,*,*,*,*,ア,1/1,*,0"})},
        LoadCase{"negative_accent_is_warned_to_zero", "a,*,*,*,*,*,*,*,*,ア,-4/1,*,0\n",
                 lines({"a,*,*,*,*,*,*,*,*,ア,0/1,*,0"})},
        LoadCase{"long_field_kept_whole", std::string(5000, 'x') + ",*,*,*,*,*,*,*,*,ア,1/1,*,0\n",
                 std::string(5000, 'x') + ",*,*,*,*,*,*,*,*,ア,1/1,*,0\n"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST(NjdPrintForm, EmptyTextAndNullFileWarnAndLoadNothing) {
  NJD njd;
  testing::internal::CaptureStderr();
  NJD_load(&njd, "");
  NJD_load(&njd, static_cast<const char*>(nullptr));
  NJD_load_from_fp(&njd, nullptr);
  // The three messages run together because they have no line feed. An empty and a null string
  // give the same warning.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: NJD_load() in njd: Input string should not be empty."
            "WARNING: NJD_load() in njd: Input string should not be empty."
            "WARNING: NJD_load_from_fp() in njd: File pointer should not be null.");
  EXPECT_EQ(njd.head, nullptr);
}

TEST(NjdPrintForm, FileFormsMatchTheStringForm) {
  const std::string text = lines({"a,名詞,*,*,*,*,*,a,ア,ア,1/1,C1,0", "b,助詞,*,*,*,*,*,b,ビ,ビ,0/1,*,1"});
  // The length is passed explicitly, so the stream ends after the last record without reading the
  // terminator. Mode r never writes, which is what makes the const_cast permissible. The text must
  // outlive the stream, and does so by being declared first.
  std::unique_ptr<FILE, int (*)(FILE*)> in(fmemopen(const_cast<char*>(text.data()), text.size(), "r"), fclose);
  ASSERT_NE(in, nullptr);
  NJD njd;
  NJD_load_from_fp(&njd, in.get());
  std::unique_ptr<FILE, int (*)(FILE*)> out(tmpfile(), fclose);
  ASSERT_NE(out, nullptr);
  NJD_fprint(&njd, out.get());
  // The same stream was just written, and C requires a repositioning call between writing and
  // reading; it also takes the read back to the first byte.
  std::rewind(out.get());
  // Sixteen spare bytes let surplus output show up; a buffer of exactly the expected size would
  // cut it off and the comparison would pass.
  std::string printed(text.size() + 16, '\0');
  printed.resize(std::fread(printed.data(), 1, printed.size(), out.get()));
  EXPECT_EQ(printed, text);
  std::string joined;
  NJD_sprint(&njd, joined, " / ");
  // The separator replaces the line feed and follows the last record too.
  EXPECT_EQ(joined, "a,名詞,*,*,*,*,*,a,ア,ア,1/1,C1,0 / b,助詞,*,*,*,*,*,b,ビ,ビ,0/1,*,1 / ");
  // The list can be emptied and inspected again: size 0 with a null tail is the state of a list
  // that was never loaded.
  NJD_refresh(&njd);
  EXPECT_EQ(NJD_get_size(&njd), 0);
  EXPECT_EQ(njd.tail, nullptr);
}

}  // namespace
