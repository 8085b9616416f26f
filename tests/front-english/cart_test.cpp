// CART interpretation on small hand-made trees, the part-of-speech and intonation stages, and the
// phone set.
#include "english_fixture.h"
#include "front-english/cst_cart.h"
#include "writers/english_cart_writer.h"

namespace {

using namespace english_test;
using Phrases = std::vector<std::vector<std::string>>;

constexpr cst_val kCat = cst_const_string("cat");
constexpr cst_val kDog = cst_const_string("dog");
constexpr cst_val kBus = cst_const_string("bus");
// The list is built back to front because each cell holds the address of the next: this one ends
// the chain at bus, and kList puts dog before it, giving (dog bus).
constexpr cst_val kListTail = cst_const_cons(&kBus, nullptr);
constexpr cst_val kList = cst_const_cons(&kDog, &kListTail);
// The two limits leave a gap, 3.8 to 10, in which neither numeric question says yes. The cases use
// 5 to get past both, and 3.8 itself to show that the comparison is strict.
constexpr cst_val kLow = cst_const_float(3.8f);
constexpr cst_val kHigh = cst_const_float(10.0f);
// A MATCHES question takes an integer as its operand, not the text of a pattern. The cases below
// show what number 0 accepts: U.S.A does match, U.S.A. with its final dot does not.
constexpr cst_val kRegex0 = cst_const_int(0);
constexpr cst_val kIntOne = cst_const_int(1);
constexpr cst_val kAnsIs = cst_const_string("IS");
constexpr cst_val kAnsIn = cst_const_string("IN");
constexpr cst_val kAnsLess = cst_const_string("LESS");
constexpr cst_val kAnsGreater = cst_const_string("GREATER");
constexpr cst_val kAnsMatches = cst_const_string("MATCHES");
constexpr cst_val kAnsIntOne = cst_const_string("INT1");
constexpr cst_val kAnsNone = cst_const_string("NONE");

// A node's first number indexes this list, so the order matters: 0 asks for name, 1 for num and 2
// for flag. The list ends with a null pointer.
const char* const kFeatures[] = {"name", "num", "flag", nullptr};

// One question of every operator in turn; the yes branch of each is a leaf naming the operator.
const cst_cart_node kNodes[] = {
    {0, CST_CART_OP_IS, 2, &kCat},          {255, 255, 0, &kAnsIs},
    {0, CST_CART_OP_IN, 4, &kList},         {255, 255, 0, &kAnsIn},
    {1, CST_CART_OP_LESS, 6, &kLow},        {255, 255, 0, &kAnsLess},
    {1, CST_CART_OP_GREATER, 8, &kHigh},    {255, 255, 0, &kAnsGreater},
    {0, CST_CART_OP_MATCHES, 10, &kRegex0}, {255, 255, 0, &kAnsMatches},
    {2, CST_CART_OP_IS, 12, &kIntOne},      {255, 255, 0, &kAnsIntOne},
    {255, 255, 0, &kAnsNone},
};
// Six questions, their six yes leaves and the final NONE make 13 nodes. A yes goes to the node
// right after the question, a no jumps to the index in the third field. For bus, node 0 says no
// and jumps to 2, where the list holds bus, so the answer is the leaf at 3.
const cst_cart kTree = {kNodes, kFeatures, 13};

// Each case walks the tree from node 0 until one operator says yes, so the answer names the first
// operator that accepted. The flag is not set during the table of cases, so a word that fails the
// first five questions fails the sixth too and ends at NONE.
TEST(Cart, EveryOperator) {
    EnglishUtterance t(Phrases{{"x"}});
    cst_item* w = t.item("Word", 0);
    struct Case {
        const char* name;
        const char* num;
        const char* want;
    } cases[] = {
        {"cat", "5", "IS"},       {"bus", "5", "IN"},      {"dog", "5", "IN"},
        {"cow", "3", "LESS"},     {"cow", "12", "GREATER"}, {"cow", "abc", "LESS"},  // non-numeric reads 0.0
        {"U.S.A", "5", "MATCHES"}, {"U.S.A.", "5", "NONE"}, {"cow", "3.8", "NONE"},
    };
    // One word item serves all cases. Both features are overwritten on each round, so nothing of
    // the case before is left when the tree is read.
    for (const auto& c : cases) {
        item_set_string(w, "name", c.name);
        item_set_string(w, "num", c.num);
        EXPECT_STREQ(val_string(cart_interpret(w, &kTree)), c.want) << c.name << " " << c.num;
    }
    // "is" compares kinds: the string "1" is not the int 1; the int 1 is.
    item_set_string(w, "name", "cow");
    // 5 lies between 3.8 and 10, and cow fails the questions on the name, so the walk is sure to
    // reach the question on flag.
    item_set_string(w, "num", "5");
    item_set_string(w, "flag", "1");
    EXPECT_STREQ(val_string(cart_interpret(w, &kTree)), "NONE");
    item_set_int(w, "flag", 1);
    EXPECT_STREQ(val_string(cart_interpret(w, &kTree)), "INT1");
}

// The count is a global because a feature function is a plain function pointer that gets only the
// item. A test has to reset it before it counts.
int g_calls = 0;
const cst_val* countingFeature(const cst_item*) {
    ++g_calls;
    return val_string_n(0);
}

// Three questions ask for the same feature, and its function must run once for the whole walk.
// Each no link names the next node, which is also where a yes goes, so the walk passes 0, 1, 2 and
// 3 whatever the feature returns, and the count does not depend on the answers.
TEST(Cart, EachPathComputedOncePerCall) {
    EnglishUtterance t(Phrases{{"x"}});
    const char* const names[] = {"counted", nullptr};
    constexpr static cst_val one = cst_const_string("1");
    constexpr static cst_val leaf = cst_const_string("leaf");
    const cst_cart_node nodes[] = {
        {0, CST_CART_OP_IS, 1, &one}, {0, CST_CART_OP_IS, 2, &one}, {0, CST_CART_OP_IS, 3, &one}, {255, 255, 0, &leaf}};
    const cst_cart tree = {nodes, names, 4};
    // The word has no stored feature of this name, so reading it has to go through the function
    // registered here for this utterance.
    ff_register(t.u->feature_functions, "counted", countingFeature);
    g_calls = 0;
    EXPECT_STREQ(val_string(cart_interpret(t.item("Word", 0), &tree)), "leaf");
    EXPECT_EQ(g_calls, 1);
}

// The edges of the interpreter: a root that is a leaf gives back that leaf's own value, compared
// here by address; a tree without nodes gives null, which callers must expect; a malformed tree
// raises an error instead of an answer.
TEST(Cart, LeafRootEmptyTreeAndBrokenTrees) {
    EnglishUtterance t(Phrases{{"x"}});
    cst_item* w = t.item("Word", 0);
    const cst_cart_node leafOnly[] = {{255, 255, 0, &kAnsNone}};
    const cst_cart root = {leafOnly, kFeatures, 1};
    EXPECT_EQ(cart_interpret(w, &root), &kAnsNone);
    const cst_cart empty = {nullptr, kFeatures, 0};
    EXPECT_EQ(cart_interpret(w, &empty), nullptr);

    // The no link, 1, is inside the tree, so the unknown operator 9 is the only thing that can
    // raise the error.
    const cst_cart_node badOp[] = {{0, 9, 1, &kCat}, {255, 255, 0, &kAnsNone}};
    const cst_cart bad = {badOp, kFeatures, 2};
    EXPECT_EQ(errorOf([&] { cart_interpret(w, &bad); }), "cart_interpret_question: unknown op type 9\n");
    // The word is not cat, so the walk takes the no link to node 7 of a tree of two nodes. Just
    // the presence of an error is checked, not its wording.
    const cst_cart_node badLink[] = {{0, CST_CART_OP_IS, 7, &kCat}, {255, 255, 0, &kAnsNone}};
    const cst_cart outside = {badLink, kFeatures, 2};
    EXPECT_NE(errorOf([&] { cart_interpret(w, &outside); }), "");
}

// A part-of-speech tree: content words "n", others "0"; an accent tree on stress and a tone tree on the
// break after the syllable.
constexpr cst_val kContent = cst_const_string("content");
constexpr cst_val kN = cst_const_string("n");
constexpr cst_val kZero = cst_const_string("0");
// Stress and break levels are compared as strings. An IS question tells the string "1" from the
// int 1, so an integer constant here would not match.
constexpr cst_val kOne = cst_const_string("1");
constexpr cst_val kFour = cst_const_string("4");
constexpr cst_val kHstar = cst_const_string("H*");
constexpr cst_val kLL = cst_const_string("L-L%");
const char* const kPosNames[] = {"gpos", nullptr};
const cst_cart_node kPosNodes[] = {{0, CST_CART_OP_IS, 2, &kContent}, {255, 255, 0, &kN}, {255, 255, 0, &kZero}};
const cst_cart kPosTree = {kPosNodes, kPosNames, 3};
const char* const kAccentNames[] = {"stress", nullptr};
const cst_cart_node kAccentNodes[] = {{0, CST_CART_OP_IS, 2, &kOne}, {255, 255, 0, &kHstar}, {255, 255, 0, &kAnsNone}};
// The NONE leaf stands for no accent: the stage then leaves the feature off the syllable instead
// of storing the word NONE. The tone tree below uses it in the same way.
const cst_cart kAccentTree = {kAccentNodes, kAccentNames, 3};
const char* const kToneNames[] = {"syl_break", nullptr};
const cst_cart_node kToneNodes[] = {{0, CST_CART_OP_IS, 2, &kFour}, {255, 255, 0, &kLL}, {255, 255, 0, &kAnsNone}};
const cst_cart kToneTree = {kToneNodes, kToneNames, 3};

// Both stages take their trees from the utterance's features, so a tree must be set before its
// stage runs. With kPosTree, "the" is not a content word and gets "0", while "cat" gets "n".
TEST(Stages, PartOfSpeechAndIntonation) {
    EnglishUtterance t(Phrases{{"the", "cat", "winter"}});
    default_pos_tagger(t.u);  // no tree: nothing changes
    EXPECT_FALSE(item_feat_present(t.item("Word", 0), "pos"));
    feat_set(t.u->features, "pos_tagger_cart", cart_val(&kPosTree));
    default_pos_tagger(t.u);
    EXPECT_STREQ(item_feat_string(t.item("Word", 0), "pos"), "0");
    EXPECT_STREQ(item_feat_string(t.item("Word", 1), "pos"), "n");

    feat_set(t.u->features, "int_cart_accents", cart_val(&kAccentTree));
    feat_set(t.u->features, "int_cart_tones", cart_val(&kToneTree));
    // Even the value 0 skips the stage, which is why the feature is removed, not changed, before
    // the second run.
    feat_set_int(t.u->features, "no_intonation_accent_model", 0);  // present: the stage is skipped
    cart_intonation(t.u);
    EXPECT_FALSE(item_feat_present(t.item("Syllable", 1), "accent"));
    feat_remove(t.u->features, "no_intonation_accent_model");
    cart_intonation(t.u);
    // the(0) cat(1) win(1) ter(0): accents on stressed syllables, the end tone on the phrase's last.
    const char* accents[] = {nullptr, "H*", "H*", nullptr};
    // A null entry means that the accent must be absent, not that it holds some neutral value.
    for (int i = 0; i < 4; ++i) {
        cst_item* s = t.item("Syllable", i);
        if (accents[i]) EXPECT_STREQ(item_feat_string(s, "accent"), accents[i]);
        else EXPECT_FALSE(item_feat_present(s, "accent")) << i;
    }
    EXPECT_STREQ(item_feat_string(t.item("Syllable", 3), "endtone"), "L-L%");
    EXPECT_FALSE(item_feat_present(t.item("Syllable", 2), "endtone"));
    EXPECT_STREQ(ffeature_string(t.item("Syllable", 3), "accented"), "1");  // by its end tone

    // Without the trees the stage is an analysis error, not an exit.
    EnglishUtterance bare(Phrases{{"cat"}});
    // Unlike the part-of-speech stage, which does nothing without its tree, this one raises an
    // error.
    EXPECT_EQ(errorOf([&] { cart_intonation(bare.u); }), "VAL: tried to access cart in -1 type val\n");
}

// The lists of feature names are there whether or not the trees have nodes, so they are checked
// first. The accent tree has 18 names, 0 to 17, with the closing null at 18.
TEST(Stages, CompiledInTreesInTheirEmptyDataState) {
    EXPECT_STREQ(us_pos_cart.feature_names[0], "gpos");
    EXPECT_STREQ(us_int_accent_cart.feature_names[17], "n.n.syl_break");
    EXPECT_EQ(us_int_accent_cart.feature_names[18], nullptr);
    EXPECT_STREQ(us_int_tone_cart.feature_names[14], "R:SylStructure.parent.R:Word.p.p.gpos");
    EnglishUtterance t(Phrases{{"the", "cat"}});
    feat_set(t.u->features, "pos_tagger_cart", cart_val(&us_pos_cart));
    feat_set(t.u->features, "int_cart_accents", cart_val(&us_int_accent_cart));
    feat_set(t.u->features, "int_cart_tones", cart_val(&us_int_tone_cart));
    default_pos_tagger(t.u);
    cart_intonation(t.u);
    // The part-of-speech tree decides for both checks: if it has no nodes, the accent tree is
    // expected to give nothing either. With nodes, only the presence of a tag is checked, since
    // its value depends on the data.
    if (us_pos_cart.num_nodes == 0) {
        EXPECT_FALSE(item_feat_present(t.item("Word", 1), "pos"));
        EXPECT_FALSE(item_feat_present(t.item("Syllable", 1), "accent"));
    } else {
        EXPECT_TRUE(item_feat_present(t.item("Word", 1), "pos"));
    }
}

// An unknown phone gets id 0, which is also the id of aa, so the id alone does not tell them
// apart. That is why "qq" reads "+" for vc below: it is answered as aa. An unknown feature reads
// "-".
TEST(PhoneSet, LookupsAndUnknownNames) {
    const cst_phoneset* ps = &us_phoneset;
    EXPECT_EQ(ps->phone_count, 50);
    EXPECT_STREQ(ps->silence, "pau");
    EXPECT_EQ(phone_id(ps, "pau"), 47);
    EXPECT_EQ(phone_id(ps, "aa"), 0);
    EXPECT_EQ(phone_id(ps, "qq"), 0);
    struct Case {
        const char* phone;
        const char* feature;
        const char* want;
    } cases[] = {
        {"axr", "cvox", "+"}, {"dx", "vlng", "a"}, {"pau", "cvox", "-"}, {"qq", "vc", "+"}, {"k", "nofeature", "-"},
        {"er", "ctype", "r"}, {"hh", "cplace", "g"}, {"ow", "vfront", "3"}, {"brth", "vc", "-"}, {"nx", "cplace", "d"},
    };
    for (const auto& c : cases) EXPECT_STREQ(phone_feature_string(ps, c.phone, c.feature), c.want) << c.phone;
    EnglishUtterance t(Phrases{{"cat"}});
    EXPECT_EQ(item_phoneset(t.item("Segment", 0)), ps);
    // An utterance made by hand, without the fixture, has no phone set among its features, so the
    // lookup from its segment must raise an error. It also has to be deleted by hand at the end.
    cst_utterance* u = new_utterance();
    cst_item* lone = relation_append(utt_relation_create(u, "Segment"), nullptr);
    EXPECT_EQ(errorOf([&] { item_phoneset(lone); }), "VAL: tried to access phoneset in -1 type val\n");
    delete_utterance(u);
}

// A tree is described with feature names and values, built into a table, and then checked in two
// ways: by interpreting it, and by looking for fragments of the source text written from it.
// Descriptions that cannot be a valid tree must be refused with a message.
TEST(CartWriter, BuiltTreesAnswerLikeTheirDescription) {
    using en::CartNodeDesc;
    using en::CartValue;
    auto str = [](const char* t) { CartValue v; v.kind = CartValue::String; v.text = t; return v; };
    auto num = [](float f) { CartValue v; v.kind = CartValue::Float; v.number = f; return v; };
    CartValue list;
    list.kind = CartValue::StringList;
    list.list = {"dog", "bus"};
    std::vector<CartNodeDesc> desc = {
        {"name", CST_CART_OP_IS, 2, str("cat")}, {"", CST_CART_OP_LEAF, 0, str("IS")},
        {"name", CST_CART_OP_IN, 4, list},       {"", CST_CART_OP_LEAF, 0, str("IN")},
        {"num", CST_CART_OP_LESS, 6, num(3.8f)}, {"", CST_CART_OP_LEAF, 0, str("LESS")},
        {"", CST_CART_OP_LEAF, 0, str("NONE")},
    };
    en::CartTable table;
    std::string error;
    ASSERT_TRUE(table.build(desc, &error)) << error;
    desc.clear();  // the table keeps its own copies
    EnglishUtterance t(Phrases{{"x"}});
    cst_item* w = t.item("Word", 0);
    struct Case {
        const char* name;
        const char* num;
        const char* want;
    } cases[] = {{"cat", "9", "IS"}, {"bus", "9", "IN"}, {"cow", "1", "LESS"}, {"cow", "9", "NONE"}};
    for (const auto& c : cases) {
        item_set_string(w, "name", c.name);
        item_set_string(w, "num", c.num);
        EXPECT_STREQ(val_string(cart_interpret(w, table.tree())), c.want) << c.name;
    }
    // The fragments show the numbering: names are listed once, in order of first use, and leaves
    // add none. {0, 1, 4, &v2} is node 2, which asks feature 0 (name) with the IN operator, goes
    // to node 4 on a no and compares with its own value, v2. The float has nine significant
    // digits, enough to read back as the same float.
    const std::string src = en::cartTreeSource(table, "us_test_cart", "");
    for (const char* needle : {"const char* const us_test_cart_feature_names[] = {\"name\", \"num\", nullptr};",
                               "cst_const_cons(&v2_e0, &v2_c1)", "cst_const_float(3.79999995f)", "{0, 1, 4, &v2}",
                               "const cst_cart us_test_cart = {tree_us_test_cart::nodes, us_test_cart_feature_names, 7};"})
        EXPECT_NE(src.find(needle), std::string::npos) << needle << "\n" << src;

    // Trees the format cannot hold are refused.
    struct Bad {
        std::vector<CartNodeDesc> nodes;
        // A fragment that the message must contain, so a tree refused for a different reason still
        // fails the test.
        const char* why;
    } bad[] = {
        {{{"name", CST_CART_OP_IS, 0, str("a")}, {"", CST_CART_OP_LEAF, 0, str("x")}}, "no node"},
        {{{"name", CST_CART_OP_IS, 1, str("a")}}, "yes node"},
        {{{"name", CST_CART_OP_IN, 2, str("a")}, {"", CST_CART_OP_LEAF, 0, str("x")}, {"", CST_CART_OP_LEAF, 0, str("y")}}, "list"},
        {{{"", CST_CART_OP_LEAF, 0, list}}, "list"},
        {{{"", CST_CART_OP_LEAF, 0, CartValue{CartValue::Int, "", 0.0f, 3, {}}}}, "answers"},
        {{{"name", 7, 2, str("a")}, {"", CST_CART_OP_LEAF, 0, str("x")}, {"", CST_CART_OP_LEAF, 0, str("y")}}, "operator"},
    };
    // In order: a no link back to the question itself, which would never end; a question with no
    // node after it for a yes; IN with a single string; a list as an answer; an integer as an
    // answer; and an operator that does not exist.
    for (const auto& b : bad) {
        en::CartTable bt;
        EXPECT_FALSE(bt.build(b.nodes, &error)) << b.why;
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
    // The optional last argument fixes the feature names in advance. This tree is well formed, and
    // it is refused only because it asks for "other", which is not in the given list.
    en::CartTable ordered;
    EXPECT_FALSE(ordered.build({{"other", CST_CART_OP_IS, 2, str("a")}, {"", 255, 0, str("x")}, {"", 255, 0, str("y")}},
                               &error, {"gpos"}));
}

}  // namespace
