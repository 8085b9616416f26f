/*
 * Checks how a label finds its distribution, in steps that build on each other. Wildcard matching
 * is tried on plain strings, then a small tree built by hand shows how the matches steer the walk
 * to a leaf. Last, a generated toy voice is loaded, so that the lookups must choose the tree of a
 * state before they can read a leaf's row. Tree and leaf numbers come back through out parameters,
 * and failed lookups are recognised by their text on stderr.
 */
#include <gtest/gtest.h>

#include <string>

#include "htslib/hts_misc.h"
#include "htslib/hts_model.h"
#include "loaded_voice.h"
#include "writers/hts_toy_voice.h"

namespace {

using tts::hts::HTS_pattern_match;

TEST(HtsPatternMatch, WildcardsMatchTheWholeLabel) {
    const struct {
        const char* label;
        const char* pattern;
        bool match;
    } cases[] = {
        {"x^x-a+b=x", "*-a+*", true},     // substring path
        {"x^x-a+b=x", "*-a+?*", true},    // recursive path, ? takes the b
        {"x^x-a+b=x", "*-b+*", false},
        {"x^x-a+", "*-a+?*", false},      // nothing left for the ?
        {"anything", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"anything", "**", true},
        {"", "**", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abcd", "a?c", false},
        {"ac", "a*c", true},
        {"abc", "a*c", true},
        {"abbc", "a*c", true},
        {"acb", "a*c", false},
        {"ABC", "abc", false},            // case-sensitive
        {"a-b-c", "*-c", true},
        {"a-b-c", "*-b", false},
        {"a-b+c", "*-?+*", true},
        {"xaybz", "*a*b*", true},
        {"xbyaz", "*a*b*", false},
        {"a*b", "a?b", true},
        {"sil^pau-pau+a=b", "*-pau+*", true},
        {"pau", "?*?", true},
        {"p", "?*?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTS_pattern_match(c.label, c.pattern), c.match) << "'" << c.label << "' ~ '" << c.pattern << "'";
}

TEST(HtsPatternMatch, LongSubstringPatternsNeedNoFixedBuffer) {
    const std::string middle(300, 'q');
    // The label holds exactly 300 q in a row. The first pattern asks for those 300 and matches;
    // the second asks for 301 and must fail, so a matcher that cut long patterns short would be
    // caught.
    const std::string label = "x" + middle + "y";
    EXPECT_TRUE(HTS_pattern_match(label.c_str(), ("*" + middle + "*").c_str()));
    EXPECT_FALSE(HTS_pattern_match(label.c_str(), ("*" + middle + "q*").c_str()));
}

// A hand-built tree: root asks Q0 ("*-a+*"), yes -> leaf 3, no -> node -1; node -1 asks Q1 (no
// patterns), whose no branch is leaf 7.
struct TinyTree {
    // The cast is needed because the field is a plain char*. The literal must not be written to or
    // freed, so this tree must not go through a clear function.
    tts::hts::_HTS_Pattern pa{const_cast<char*>("*-a+*"), nullptr};
    tts::hts::_HTS_Question q0{nullptr, &pa, nullptr};
    tts::hts::_HTS_Question q1{nullptr, nullptr, nullptr};
    tts::hts::_HTS_Node leaf3{0, 3, nullptr, nullptr, nullptr, nullptr};
    // This leaf hangs on the yes branch of the question without patterns. A result of 8 would
    // therefore mean that an empty pattern list was taken as a match.
    tts::hts::_HTS_Node leaf8{0, 8, nullptr, nullptr, nullptr, nullptr};
    tts::hts::_HTS_Node leaf7{0, 7, nullptr, nullptr, nullptr, nullptr};
    tts::hts::_HTS_Node inner{-1, 0, &leaf8, &leaf7, nullptr, &q1};
    tts::hts::_HTS_Node root{0, 0, &leaf3, &inner, nullptr, &q0};
    tts::hts::_HTS_Tree tree{nullptr, nullptr, &root, 2};
};

TEST(HtsTreeSearch, FollowsAnswersAndQuestionsWithoutPatternsSayNo) {
    TinyTree t;
    EXPECT_EQ(tts::hts::HTS_Tree_search_node(&t.tree, "x^x-a+b=x"), 3);
    EXPECT_EQ(tts::hts::HTS_Tree_search_node(&t.tree, "x^x-b+a=x"), 7);
    // A root without a question is itself the leaf, so the label does not matter.
    tts::hts::_HTS_Node leafRoot{0, 5, nullptr, nullptr, nullptr, nullptr};
    tts::hts::_HTS_Tree single{nullptr, nullptr, &leafRoot, 2};
    EXPECT_EQ(tts::hts::HTS_Tree_search_node(&single, "whatever"), 5);
    tts::hts::_HTS_Tree empty{nullptr, nullptr, nullptr, 2};
    testing::internal::CaptureStderr();
    EXPECT_EQ(tts::hts::HTS_Tree_search_node(&empty, "x"), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("HTS_Tree_search_node: Cannot find node.\n"),
              std::string::npos);
}

TEST(HtsModelSet, LookupsPickTheStateTreeAndTheLabelsLeaf) {
    tts::tools::HtsToyVoiceOptions o;
    o.nstate = 3;
    o.order = 4;
    o.phones = {"pau", "a", "s", "n"};
    const auto data = tts::tools::makeToyHtsVoice(o);
    // Loading may print to stdout; the capture keeps that out of the test log.
    testing::internal::CaptureStdout();
    LoadedVoice v(data);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(v.ok);
    int tree = 0, pdf = 0;
    // Phone k of the chain lands on leaf k + 1; the last phone takes the last no branch.
    const struct {
        const char* label;
        int pdf;
    } phones[] = {{"x^x-pau+a=s", 1}, {"x^pau-a+s=n", 2}, {"pau^a-s+n=x", 3}, {"a^s-n+x=x", 4}, {"x^x-zz+x=x", 4}};
    for (const auto& p : phones) {
        for (int state = 2; state <= 4; ++state) {
            // States count from 2, so a voice with 3 states has trees for states 2, 3 and 4. The
            // phone zz is not in the voice and ends on leaf 4, like the last phone.
            ASSERT_TRUE(tts::hts::HTS_ModelSet_get_parameter_index(&v.ms, p.label, &tree, &pdf, 0, state, 0));
            EXPECT_EQ(pdf, p.pdf) << p.label;
            EXPECT_EQ(tree, state) << "tree_index - 2 is the tree's position";
        }
        ASSERT_TRUE(tts::hts::HTS_ModelSet_get_duration_index(&v.ms, p.label, &tree, &pdf, 0));
        EXPECT_EQ(pdf, p.pdf);
    }
    // The distribution lookup adds the row scaled by the weight, variances by its square.
    float mean[15], vari[15], msd = -1;
    ASSERT_TRUE(tts::hts::HTS_ModelSet_get_parameter(&v.ms, "x^pau-a+s=n", mean, vari, &msd, 1, 3, {1.0f}, v.global));
    // State 3 is the second tree and phone a is leaf 2, hence pdf[1][1]. The row holds three
    // means, then three variances from index 3, then the msd value at index 6.
    EXPECT_FLOAT_EQ(mean[0], v.ms.stream[1].model[0].pdf[1][1][0]);
    EXPECT_FLOAT_EQ(vari[0], v.ms.stream[1].model[0].pdf[1][1][3]);
    EXPECT_FLOAT_EQ(msd, v.ms.stream[1].model[0].pdf[1][1][6]);
    // The buffers still hold the first result. The sums must start from zero in the lookup itself,
    // or mean[0] would come out as 1.5 times the row's value instead of 0.5.
    ASSERT_TRUE(tts::hts::HTS_ModelSet_get_parameter(&v.ms, "x^pau-a+s=n", mean, vari, &msd, 1, 3, {0.5f}, v.global));
    EXPECT_FLOAT_EQ(mean[0], 0.5f * v.ms.stream[1].model[0].pdf[1][1][0]);
    EXPECT_FLOAT_EQ(vari[0], 0.25f * v.ms.stream[1].model[0].pdf[1][1][3]);
    // No tree for state 9: reported, not found.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tts::hts::HTS_ModelSet_get_parameter_index(&v.ms, "x", &tree, &pdf, 0, 9, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot find model x"), std::string::npos);
    // The tree number has moved past the last tree: three trees take 2 to 4, so a search that runs
    // off the list stops at 5.
    EXPECT_EQ(tree, 5);
    EXPECT_TRUE(tts::hts::HTS_ModelSet_get_gv_switch(&v.ms, "x")) << "no switch tree: GV applies";

    tts::hts::HTS_ModelSet_clear(&v.ms);
    EXPECT_EQ(v.ms.nstream, -1);
    EXPECT_EQ(v.ms.nstate, -1);
    EXPECT_EQ(v.ms.stream, nullptr);
}

}  // namespace
