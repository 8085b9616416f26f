// One read-only voice shared by analyses on several threads, as the engine's handles share it.
#include <thread>
#include <vector>

#include "english_fixture.h"
#include "front-english/cst_cart.h"
#include "front-english/cst_regex.h"

namespace {

using namespace english_test;

// These values and the tree below are constants, so threads can read them at once without a lock
// and nothing here has to delete them.
constexpr cst_val kContent = cst_const_string("content");
constexpr cst_val kN = cst_const_string("n");
constexpr cst_val kZero = cst_const_string("0");
const char* const kPosNames[] = {"gpos", nullptr};
// Node 0 compares gpos with "content". A match goes on to node 1 and answers "n"; a mismatch jumps
// to index 2 and answers "0".
const cst_cart_node kPosNodes[] = {{0, CST_CART_OP_IS, 2, &kContent}, {255, 255, 0, &kN}, {255, 255, 0, &kZero}};
const cst_cart kPosTree = {kPosNodes, kPosNames, 3};

TEST(SharedVoice, AnalysesOnSeveralThreads) {
    cst_lexicon* lex = readContainer(testContainer(true));
    ASSERT_NE(lex, nullptr);
    cst_features* voice = new_features();
    cst_features* ffuncs = new_features();
    feat_set(voice, "phoneset", phoneset_val(&us_phoneset));
    feat_set(voice, "lexicon", lexicon_val(lex));
    feat_set(voice, "pos_tagger_cart", cart_val(&kPosTree));
    us_ff_register(ffuncs);

    const char* const words[] = {"the", "cat", "sat", "on", "a", "mat", "box", "'s", "extra", "make", "record"};
    // Each round builds a private utterance; only the linked voice and function lists are shared.
    // Twelve tokens drawn from eleven words use the whole table and repeat one: round 0 runs from
    // "the" to "record" and back to "the", and round 1 starts at "cat".
    auto analyse = [&](int seed, int* segments) {
        for (int round = 0; round < 40; ++round) {
            cst_utterance_holder u(new_utterance());
            feat_link_into(voice, u.get()->features);
            feat_link_into(ffuncs, u.get()->feature_functions);
            cst_relation* tokens = utt_relation_create(u.get(), "Token");
            cst_relation* ws = utt_relation_create(u.get(), "Word");
            cst_relation* ph = utt_relation_create(u.get(), "Phrase");
            cst_item* phrase = relation_append(ph, nullptr);
            item_set_string(phrase, "name", "BB");
            for (int k = 0; k < 12; ++k) {
                cst_item* t = relation_append(tokens, nullptr);
                const char* w = words[(seed + round + k) % 11];
                item_set_string(t, "name", w);
                cst_item* tw = item_add_daughter(t, nullptr);
                item_set_string(tw, "name", w);
                // The daughter shares its contents with the Word and Phrase items, which lets the
                // feature paths below cross from one relation to another.
                item_add_daughter(phrase, relation_append(ws, tw));
            }
            default_pos_tagger(u.get());
            default_lexical_insertion(u.get());
            cmu_postlex(u.get());
            for (cst_item* s = relation_head(utt_relation(u.get(), "Segment")); s; s = item_next(s)) {
                // The results are dropped on purpose: the calls make the threads read shared data
                // at the same moment.
                ffeature_int(s, "R:SylStructure.parent.parent.R:Phrase.parent.lisp_total_syls");
                ffeature_string(s, "R:SylStructure.parent.parent.R:Word.gpos");
                cst_regex_match(cst_rx_alpha, ffeature_string(s, "name"));
                ++*segments;
            }
        }
    };
    // Sized before any thread starts, so the pointers into it stay valid, and each thread writes
    // its own element.
    std::vector<int> counts(4, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(analyse, 0, &counts[i]);
    for (auto& t : threads) t.join();
    for (int c : counts) EXPECT_EQ(c, counts[0]);  // the same texts give the same phones on every thread
    EXPECT_GT(counts[0], 0);
    // Deleted after the joins, because the threads read through these lists until they end; the
    // lexicon goes separately, after the voice that refers to it.
    delete_features(voice);
    delete_features(ffuncs);
    delete_lexicon(lex);
}

}  // namespace
