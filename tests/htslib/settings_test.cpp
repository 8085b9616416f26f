/*
 * Checks the small parts that prepare an engine before it can speak: the setters for global
 * values, the token readers and the text loaders for trees and windows. The setters work on a
 * struct filled by hand, whose vector sizes decide which entries exist. The readers and loaders
 * take text held in memory through a file object that keeps its own position, so the order of
 * reads matters. Failed loads must leave their targets empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "htslib/hts_settings.h"

namespace {

using namespace tts::hts;

TEST(HtsSettings, SettersClampAndIgnoreMissingEntries) {
    HTS_Global g;
    // Two streams and one voice: outer vectors have two entries, inner ones a single weight, and
    // the GV weights none at all.
    g.msd_threshold = {0.5f, 0.5f};
    g.gv_weight = {1.0f, 1.0f};
    g.duration_interpolation_weights = {1.0f};
    g.parameter_interpolation_weights = {{1.0f}, {1.0f}};
    g.gv_interpolation_weights = {{}, {}};
    HTS_Engine_set_sampling_rate(&g, 0);
    EXPECT_EQ(g.sampling_rate, 1);
    HTS_Engine_set_sampling_rate(&g, 48001);
    EXPECT_EQ(g.sampling_rate, 48000);
    HTS_Engine_set_fperiod(&g, -5);
    EXPECT_EQ(g.fperiod, 1);
    HTS_Engine_set_alpha(&g, 1.5f);
    EXPECT_EQ(g.alpha, 1.0f);
    HTS_Engine_set_beta(&g, -3.0f);
    EXPECT_EQ(g.beta, -1.0f);
    // Beta is limited below at -1 but keeps 5, unlike alpha, which stops at 1.
    HTS_Engine_set_beta(&g, 5.0f);
    EXPECT_EQ(g.beta, 5.0f);
    // The gamma setter stores its value in stage, and a negative one becomes 0.
    HTS_Engine_set_gamma(&g, -2);
    EXPECT_EQ(g.stage, 0);
    HTS_Engine_set_gv_weight(&g, 1, 2.5f);
    EXPECT_EQ(g.gv_weight[1], 2.0f);
    HTS_Engine_set_volume(&g, -1.0f);
    EXPECT_EQ(g.volume, 0.0f);
    HTS_Engine_set_msd_threshold(&g, 1, 1.2f);
    EXPECT_EQ(g.msd_threshold[1], 1.0f);
    // Entries that do not exist are left alone (and nothing is written out of bounds).
    HTS_Engine_set_msd_threshold(&g, 2, 0.3f);
    // Both kinds of bad index are tried: one past the end and below zero for the outer vector,
    // then a voice that the inner vector lacks.
    HTS_Engine_set_gv_weight(&g, -1, 0.3f);
    HTS_Engine_set_duration_interpolation_weight(&g, 1, 0.3f);
    HTS_Engine_set_parameter_interpolation_weight(&g, 2, 0, 0.3f);
    HTS_Engine_set_parameter_interpolation_weight(&g, 0, 1, 0.3f);
    HTS_Engine_set_gv_interpolation_weight(&g, 0, 0, 0.3f);
    EXPECT_EQ(g.msd_threshold.size(), 2u);
    EXPECT_EQ(g.duration_interpolation_weights, std::vector<float>{1.0f});
    EXPECT_EQ(g.parameter_interpolation_weights[0], std::vector<float>{1.0f});
    EXPECT_TRUE(g.gv_interpolation_weights[0].empty());
    HTS_Engine_set_parameter_interpolation_weight(&g, 1, 0, 0.25f);
    EXPECT_EQ(g.parameter_interpolation_weights[1][0], 0.25f);
}

TEST(HtsTokens, ReadersHonourTheirDelimitersAndCapacity) {
    char buf[8];
    int index = 0;
    // Blanks alone still give one empty token with a true result. The second call finds the index
    // at the end and returns false.
    EXPECT_TRUE(HTS_get_token_from_string("   ", &index, buf, sizeof buf));
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(HTS_get_token_from_string("   ", &index, buf, sizeof buf));
    index = 0;
    // Seven characters and the terminator fill the buffer. The rest of the word is consumed too,
    // so the next call gives "lm" and not "hijk".
    EXPECT_TRUE(HTS_get_token_from_string("abcdefghijk lm", &index, buf, sizeof buf));
    EXPECT_STREQ(buf, "abcdefg") << "cut at the capacity";
    EXPECT_TRUE(HTS_get_token_from_string("abcdefghijk lm", &index, buf, sizeof buf));
    EXPECT_STREQ(buf, "lm");

    const char text[] = "QS \"a b\"\t'x'  ,\"*-a+*\",'\"q\"'";
    _HTS_File f = HTS_File_from_text(text, std::strlen(text));
    char tok[64];
    // A tab is not skipped like a space, so it starts a token and the quotes after it stay as
    // text. A comma is a token of its own, and a double quote directly inside a single one is
    // stripped with it.
    const char* expected[] = {"QS", "a b", "\t'x'", ",", "*-a+*", ",", "q"};
    for (const char* e : expected) {
        ASSERT_TRUE(HTS_get_pattern_token(&f, tok, sizeof tok));
        EXPECT_STREQ(tok, e);
    }
    EXPECT_FALSE(HTS_get_pattern_token(nullptr, tok, sizeof tok));
}

TEST(HtsTextLoaders, TreeTextAndWindows) {
    const char trees[] =
        "QS \"C-a\" { \"*-a+*\",\"*-e+*\" }\n"
        "QS \"C-s\" { \"*-s+*\" }\n"
        "{*}[2]\n{\n 0 \"C-a\" -1 \"gv_1\"\n -1 \"C-s\" \"gv_2\" \"gv_3\"\n}\n"
        "{*}[3]\n \"gv_4\"\n";
    _HTS_File f = HTS_File_from_text(trees, std::strlen(trees));
    _HTS_Model model{};
    ASSERT_TRUE(HTS_Model_load_tree(&model, &f));
    ASSERT_EQ(model.ntree, 2);
    EXPECT_EQ(model.tree->state, 2);
    EXPECT_EQ(HTS_Tree_search_node(model.tree, "x-e+y"), 1);
    EXPECT_EQ(HTS_Tree_search_node(model.tree, "x-s+y"), 3);
    EXPECT_EQ(HTS_Tree_search_node(model.tree, "x-o+y"), 2);
    EXPECT_EQ(HTS_Tree_search_node(model.tree->next, "anything"), 4);
    HTS_Model_clear(&model);

    const char bad[] = "QS \"C-a\" { \"*-a+*\" }\n{*}[2]\n{\n 0 \"C-b\" \"gv_1\" \"gv_2\"\n}\n";
    _HTS_File fb = HTS_File_from_text(bad, std::strlen(bad));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HTS_Model_load_tree(&model, &fb));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot find question C-b"), std::string::npos);
    EXPECT_EQ(model.tree, nullptr);

    // The leading number is the count of coefficients; w2 promises three and has two.
    const char w0[] = "1 1.0", w1[] = "3 -0.5 0.0 0.5", w2[] = "3 1.0 -2.0";
    _HTS_File files[3] = {HTS_File_from_text(w0, sizeof w0 - 1), HTS_File_from_text(w1, sizeof w1 - 1),
                          HTS_File_from_text(w2, sizeof w2 - 1)};
    _HTS_File* fp[3] = {&files[0], &files[1], &files[2]};
    _HTS_Window win{};
    EXPECT_FALSE(HTS_Window_load(&win, fp, 3)) << "a missing coefficient fails the load";
    EXPECT_EQ(win.size, 0);
    // The failed load has already read from these files, so they are made anew to start at the
    // beginning.
    files[0] = HTS_File_from_text(w0, sizeof w0 - 1);
    files[1] = HTS_File_from_text(w1, sizeof w1 - 1);
    ASSERT_TRUE(HTS_Window_load(&win, fp, 2));
    EXPECT_EQ(win.max_width, 1);
    // Coefficients are indexed around the centre: a width of 3 runs from -1 to 1, so index 1 is
    // the last value, 0.5, and not the middle 0.0.
    EXPECT_EQ(win.coefficient[1][1], 0.5f);
    HTS_Window_clear(&win);
}

}  // namespace
