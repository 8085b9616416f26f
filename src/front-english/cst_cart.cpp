/*
 * Classifies items of an utterance by walking decision trees stored as flat node arrays.
 * cart_interpret starts at node 0 and lets ask answer one question per node until it reaches a
 * leaf. The tagging and intonation stages take their trees from the utterance's features, run them
 * item by item and store the answers as string features on the items.
 */
#include "front-english/cst_cart.h"

#include <cstring>

#include "front-english/cst_ffeature.h"
#include "front-english/cst_regex.h"

namespace {

bool ask(const cst_cart_node& node, const cst_val* fv) {
    switch (node.op) {
        case CST_CART_OP_IS: return val_equal(fv, node.value) != 0;
        case CST_CART_OP_IN: return val_member(fv, node.value) != 0;
        case CST_CART_OP_LESS: return val_less(fv, node.value) != 0;
        case CST_CART_OP_GREATER: return val_greater(fv, node.value) != 0;
        case CST_CART_OP_MATCHES: {
            const int n = val_int(node.value);
            const int tableSize = static_cast<int>(sizeof(cst_regex_table) / sizeof(cst_regex_table[0]));
            if (n < 0 || n >= tableSize) cst_fatal("cart_interpret_question: unknown regex %d\n", n);
            return cst_regex_match(cst_regex_table[n], val_string(fv)) != 0;
        }
        default: cst_fatal("cart_interpret_question: unknown op type %d\n", node.op);
    }
}

}  // namespace

const cst_val* cart_interpret(cst_item* item, const cst_cart* tree) {
    if (!tree || !tree->nodes || tree->num_nodes <= 0) return nullptr;
    int names = 0;
    while (tree->feature_names[names]) ++names;
    const cst_utterance* u = item_utt(item);
    // Keeps the feature values found during this one walk, so a path asked by several nodes is
    // computed once. A null result is not stored and is computed again when asked.
    cst_features_holder cache(new_features_local(u ? u->ctx : nullptr));
    int at = 0;
    while (tree->nodes[at].op != CST_CART_OP_LEAF) {
        const cst_cart_node& node = tree->nodes[at];
        if (node.feature >= names) cst_fatal("cart_interpret: node %d asks feature %d of %d\n", at, node.feature, names);
        const char* path = tree->feature_names[node.feature];
        const cst_val* fv = feat_val(cache.get(), path);
        if (!fv) {
            fv = ffeature(item, path);
            if (fv) feat_set(cache.get(), path, fv);
        }
        const int next = ask(node, fv) ? at + 1 : node.no_node;
        // Since each step must move forward, the walk ends after at most num_nodes nodes. In a
        // tree of 5 nodes, a yes at node 4 leads to 5 and is rejected, as is a no link from 3 back
        // to 2.
        if (next <= at || next >= tree->num_nodes) cst_fatal("cart_interpret: node %d leads to node %d outside the tree\n", at, next);
        at = next;
    }
    return tree->nodes[at].value;
}

cst_utterance* default_pos_tagger(cst_utterance* u) {
    const cst_val* tv = feat_val(u->features, "pos_tagger_cart");
    if (!tv) return u;
    const cst_cart* tree = val_cart(tv);
    // Each tag is stored before the next word is classified, so questions about earlier words can
    // see it.
    for (cst_item* w = relation_head(utt_relation(u, "Word")); w; w = item_next(w))
        if (const cst_val* pos = cart_interpret(w, tree)) item_set_string(w, "pos", val_string(pos));
    return u;
}

cst_utterance* cart_intonation(cst_utterance* u) {
    if (feat_present(u->features, "no_intonation_accent_model")) return u;
    const cst_cart* accents = val_cart(feat_val(u->features, "int_cart_accents"));
    const cst_cart* tones = val_cart(feat_val(u->features, "int_cart_tones"));
    for (cst_item* s = relation_head(utt_relation(u, "Syllable")); s; s = item_next(s)) {
        const cst_val* a = cart_interpret(s, accents);
        // NONE, like a null answer, writes nothing, so an accent already on the syllable stays.
        if (a && std::strcmp(val_string(a), "NONE") != 0) item_set_string(s, "accent", val_string(a));
        const cst_val* t = cart_interpret(s, tones);
        if (t && std::strcmp(val_string(t), "NONE") != 0) item_set_string(s, "endtone", val_string(t));
    }
    return u;
}
