/*
 * Creates and tears down utterances and keeps their relations by name. Relations are stored as
 * values in a feature list, but those values do not own them, so each path that drops a relation
 * deletes it explicitly as well as its value. Values made on demand are chained on kept_values and
 * go with the utterance.
 */
#include "front-english/cst_utterance.h"

#include "front-english/cst_string.h"
#include "front-english/ssml_info.h"

cst_utterance* new_utterance() {
    cst_utterance* u = cst_alloc(cst_utterance, 1);
    cst_utterance_holder hold(u);  // zero-filled: safe to delete while half built
    u->features = new_features();
    u->feature_functions = new_features();
    u->relations = new_features();
    u->phrase_break_flags = cst_alloc(int32_t, CST_UTT_MAX_PHRASE_BREAKS);
    return hold.release();
}

void delete_utterance(cst_utterance* u) {
    if (!u) return;
    cst_free(u->phrase_break_flags);
    // Must precede delete_features, which releases the value this pointer is read from.
    if (const cst_val* ssml = feat_val(u->features, "input_ssml"))
        delete_ssml_info(static_cast<SSMLInfoStruct*>(ssml->ptr));
    delete_features(u->features);
    delete_features(u->feature_functions);
    // Deleting a relation value leaves the relation itself alone, so the relations go first, while
    // the list can still be walked.
    if (u->relations)
        for (cst_feature_pair* p = u->relations->pairs; p; p = p->next) delete_relation(val_relation(p->value));
    delete_features(u->relations);
    delete_val(u->kept_values);
    cst_free(u);
}

const cst_val* utt_keep_value(cst_utterance* u, cst_val* v) {
    if (!v) return nullptr;
    if (!u) {
        delete_val(v);
        return nullptr;
    }
    // Frees v if cons_val throws; afterwards the list holds the count and the holder must let go.
    cst_val_holder hold(v);
    u->kept_values = cons_val(v, u->kept_values);
    return hold.release();
}

cst_relation* utt_relation_create(cst_utterance* u, const char* name) {
    // An existing relation of this name is deleted, so pointers to its items become invalid.
    utt_relation_delete(u, name);
    cst_relation* r = new_relation(name, u);
    cst_val* v;
    try {
        v = relation_val(r);
    } catch (...) {
        delete_relation(r);
        throw;
    }
    cst_val_holder hold(v);
    try {
        feat_set(u->relations, name, v);
    } catch (...) {
        // hold frees only the wrapper value, so the relation needs its own delete.
        delete_relation(r);
        throw;
    }
    hold.release();
    return r;
}

int utt_relation_delete(cst_utterance* u, const char* name) {
    const cst_val* v = feat_val(u->relations, name);
    if (!v) return 0;
    delete_relation(val_relation(v));
    return feat_remove(u->relations, name);
}

int utt_relation_present(const cst_utterance* u, const char* name) { return feat_present(u->relations, name); }

cst_relation* utt_relation(const cst_utterance* u, const char* name) {
    const cst_val* v = feat_val(u->relations, name);
    if (!v) cst_fatal("Relation: %s not present in utterance\n", name);
    return val_relation(v);
}
