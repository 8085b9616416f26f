// The compiled-in CART trees: the part-of-speech tree tags words as the tagger it was trained on would
// (within its answers), and the intonation trees place accents and end tones by their rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "front-english/cst_cart.h"
#include "english_fixture.h"

namespace {

using english_test::EnglishUtterance;
using Phrases = std::vector<std::vector<std::string>>;

// Stores the trees on the utterance itself, because the fixture's voice features hold just the
// phone set and the lexicon. It has to run before default_pos_tagger or cart_intonation is called
// on the utterance.
void useCompiledTrees(EnglishUtterance& t) {
    feat_set(t.u->features, "pos_tagger_cart", cart_val(&us_pos_cart));
    feat_set(t.u->features, "int_cart_accents", cart_val(&us_int_accent_cart));
    feat_set(t.u->features, "int_cart_tones", cart_val(&us_int_tone_cart));
}

// Every path through a tree ends in one of its allowed answers, and every link goes forward.
void expectWellFormed(const cst_cart& tree, const std::set<std::string>& answers) {
    // The feature name array ends with a null pointer, so this count is the exclusive upper bound
    // for a node's feature number.
    int names = 0;
    while (tree.feature_names[names]) ++names;
    // With no nodes the loop below would check nothing and the test would pass.
    ASSERT_GT(tree.num_nodes, 0);
    for (int i = 0; i < tree.num_nodes; ++i) {
        const cst_cart_node& n = tree.nodes[i];
        if (n.op == CST_CART_OP_LEAF) {
            EXPECT_TRUE(answers.count(val_string(n.value))) << i << ": " << val_string(n.value);
        } else {
            // A question node needs two ways on: the yes branch is the node right after it, the no
            // branch is no_node. In us_pos_cart, node 1 asks whether the name is "house"; yes
            // leads to leaf 2, no to node 3.
            EXPECT_EQ(n.op, CST_CART_OP_IS) << i;
            EXPECT_LT(n.feature, names) << i;
            // Both branches move to a higher index, so a walk can't loop and ends at a leaf after
            // at most num_nodes steps.
            EXPECT_GT(n.no_node, i) << i;
            EXPECT_LT(n.no_node, tree.num_nodes) << i;
            // The last node has to be a leaf, since a question there would have no yes branch.
            EXPECT_LT(i + 1, tree.num_nodes) << i;
        }
    }
}

TEST(EnglishTrees, NodesAndAnswers) {
    expectWellFormed(us_pos_cart, {"n", "v", "j", "r", "0"});
    expectWellFormed(us_int_accent_cart, {"NONE", "H*", "L+H*", "!H*"});
    expectWellFormed(us_int_tone_cart, {"NONE", "L-L%", "L-H%", "H-H%", "H-"});
    expectWellFormed(us_phrasing_cart, {"BB", "NB"});
}

// Pins the position, question and no link of chosen nodes. A content word "house" goes 0, 1, 2 and
// gets "n"; a word whose gpos is not "content" jumps from node 0 straight to the last leaf, "0".
TEST(EnglishTrees, FixedTopNodes) {
    struct Node {
        const cst_cart* tree;
        int at;
        const char* feature;  // null: a leaf
        const char* value;    // the operand, or the leaf's answer
        int no;
    };
    const Node nodes[] = {
        {&us_pos_cart, 0, "gpos", "content", us_pos_cart.num_nodes - 1},
        {&us_pos_cart, us_pos_cart.num_nodes - 1, nullptr, "0", 0},
        {&us_pos_cart, 1, "name", "house", 3},
        {&us_pos_cart, 2, nullptr, "n", 0},
        {&us_pos_cart, 3, "p.name", "to", 7},
        {&us_pos_cart, 4, "name", "_other_", 6},
        {&us_pos_cart, 5, nullptr, "n", 0},
        {&us_pos_cart, 6, nullptr, "v", 0},
        {&us_pos_cart, 7, "name", "does", 9},
        {&us_pos_cart, 8, nullptr, "v", 0},
        {&us_pos_cart, 9, "n.gpos", "det", 13},
        {&us_pos_cart, 10, "p.gpos", "det", 12},
        {&us_pos_cart, 11, nullptr, "n", 0},
        {&us_int_accent_cart, 0, "R:SylStructure.parent.R:Token.parent.EMPH", "1", 2},
        {&us_int_accent_cart, 1, nullptr, "H*", 0},
        {&us_int_accent_cart, 6, "ssyl_in", "10", 8},
        {&us_int_accent_cart, 22, "stress", "0", 24},
        {&us_int_accent_cart, 24, "R:SylStructure.parent.R:Word.p.gpos", "0", 26},
        {&us_int_accent_cart, 25, nullptr, "H*", 0},
        {&us_int_tone_cart, 0, "lisp_syl_yn_question", "1", 2},
        {&us_int_tone_cart, 1, nullptr, "H-H%", 0},
    };
    for (const Node& n : nodes) {
        const cst_cart_node& got = n.tree->nodes[n.at];
        // The value field serves both kinds of node: the operand of a question, the answer of a
        // leaf.
        EXPECT_STREQ(val_string(got.value), n.value) << n.at;
        if (n.feature) {
            EXPECT_STREQ(n.tree->feature_names[got.feature], n.feature) << n.at;
            // The no column of the leaf rows is filler and is not compared.
            EXPECT_EQ(got.no_node, n.no) << n.at;
        } else {
            EXPECT_EQ(got.op, CST_CART_OP_LEAF) << n.at;
        }
    }
    // Node 12 is where the no link of node 10 leads; its kind is pinned here, its answer is not.
    EXPECT_EQ(us_pos_cart.nodes[12].op, CST_CART_OP_LEAF);
}

// The same word gets both tags by its context. The first "record" follows "to", so it passes nodes
// 0, 1, 3 and 4 and reaches leaf 6, "v"; the second follows "the", leaves node 3 by its no link
// and ends as "n".
TEST(EnglishTrees, PartsOfSpeechOfASentence) {
    EnglishUtterance t(Phrases{{"the", "cat", "wants", "to", "record", "the", "record"}});
    useCompiledTrees(t);
    default_pos_tagger(t.u);
    const char* expected[] = {"0", "n", "v", "0", "v", "0", "n"};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(item_feat_string(t.item("Word", i), "pos"), expected[i]) << i;
}

TEST(EnglishTrees, AccentsAndEndTones) {
    // the(0) cat(1) sat(1) on(1) the(0) mat(1), one phrase ending the utterance.
    EnglishUtterance t(Phrases{{"the", "cat", "sat", "on", "the", "mat"}});
    useCompiledTrees(t);
    default_pos_tagger(t.u);
    cart_intonation(t.u);
    // A null stands for a syllable that must lack the feature altogether: an answer of NONE is
    // expected to store nothing, not the string "NONE".
    const char* accents[] = {nullptr, "L+H*", "H*", nullptr, nullptr, "!H*"};
    for (int i = 0; i < 6; ++i) {
        cst_item* s = t.item("Syllable", i);
        if (accents[i]) {
            EXPECT_STREQ(item_feat_string(s, "accent"), accents[i]) << i;
        } else {
            EXPECT_FALSE(item_feat_present(s, "accent")) << i;
        }
        if (i < 5) {
            EXPECT_FALSE(item_feat_present(s, "endtone")) << i;
        }
    }
    EXPECT_STREQ(item_feat_string(t.item("Syllable", 5), "endtone"), "L-L%");

    // A one-word phrase: its only stressed syllable is both first and last of the phrase.
    EnglishUtterance one(Phrases{{"cat"}});
    useCompiledTrees(one);
    cart_intonation(one.u);
    EXPECT_STREQ(item_feat_string(one.item("Syllable", 0), "accent"), "H*");
}

}  // namespace
