// Classification and regression trees over items, and the two stages that are a tree applied to every
// item of a relation: part-of-speech tagging (Word) and intonation (Syllable).
//
// A tree is an array of nodes, root first. A question node asks about feature_names[feature] of the
// item; the yes node is the next node, the no node is no_node (always later in the array). A leaf
// (op 255) answers with its value. The compiled-in trees are constant data filled by the English data
// generator; until it has run they have no nodes, and a tree without nodes gives no answer (null).
#pragma once

#include "front-english/cst_utterance.h"

enum : uint8_t {
    CST_CART_OP_IS = 0,
    CST_CART_OP_IN = 1,
    CST_CART_OP_LESS = 2,
    CST_CART_OP_GREATER = 3,
    CST_CART_OP_MATCHES = 4,
    CST_CART_OP_LEAF = 255,
};

struct cst_cart_node {
    uint8_t feature;
    uint8_t op;
    uint16_t no_node;
    const cst_val* value;
};

struct cst_cart {
    const cst_cart_node* nodes;
    const char* const* feature_names;
    int32_t num_nodes;
};

// The compiled-in trees and their questions' feature paths.
extern const cst_cart us_pos_cart;
extern const cst_cart us_int_accent_cart;
extern const cst_cart us_int_tone_cart;
extern const cst_cart us_phrasing_cart;
extern const char* const us_pos_cart_feature_names[];
extern const char* const us_int_accent_cart_feature_names[];
extern const char* const us_int_tone_cart_feature_names[];
extern const char* const us_phrasing_cart_feature_names[];

// The leaf's value reached for the item (a constant of the tree, not owned by the caller), or null for
// a tree without nodes. An unknown operator or a link outside the tree is an analysis error.
const cst_val* cart_interpret(cst_item* item, const cst_cart* tree);

cst_utterance* default_pos_tagger(cst_utterance* u);
cst_utterance* cart_intonation(cst_utterance* u);
