// Utterances, relations and items: the record every stage of the English analysis works on.
//
// An utterance owns its feature lists, its relations and the phrase-break flags (and the SSML list of
// "input_ssml"). A relation owns its items; items of different relations that stand for one unit share
// one contents record (features, plus a map from relation name to the item there), freed with the last
// item that uses it.
#pragma once

#include "front-english/cst_features.h"

constexpr int CST_UTT_MAX_PHRASE_BREAKS = 999;

struct cst_item_contents {
    cst_features* features;
    cst_features* relations;
};

struct cst_item {
    cst_item_contents* contents;
    cst_relation* relation;
    cst_item* next;
    cst_item* prev;
    cst_item* up;
    cst_item* down;
};

struct cst_relation {
    char* name;
    cst_features* features;
    cst_utterance* utterance;
    cst_item* head;
    cst_item* tail;
};

struct cst_utterance {
    cst_features* features;
    cst_features* feature_functions;
    cst_features* relations;
    void* ctx;
    int32_t* phrase_break_flags;  // CST_UTT_MAX_PHRASE_BREAKS entries
    cst_val* kept_values;         // values made by feature functions, released with the utterance
};

// Utterances.
cst_utterance* new_utterance();
void delete_utterance(cst_utterance* u);
cst_relation* utt_relation_create(cst_utterance* u, const char* name);
int utt_relation_delete(cst_utterance* u, const char* name);
int utt_relation_present(const cst_utterance* u, const char* name);
cst_relation* utt_relation(const cst_utterance* u, const char* name);
// Hands a value made on demand (by a feature function) to the utterance, which releases it when it is
// deleted; returns the value. With no utterance the value is released at once and null is returned.
const cst_val* utt_keep_value(cst_utterance* u, cst_val* v);

// Deletes an utterance at the end of a scope unless released.
class cst_utterance_holder {
public:
    explicit cst_utterance_holder(cst_utterance* u) : u_(u) {}
    ~cst_utterance_holder() { delete_utterance(u_); }
    cst_utterance_holder(const cst_utterance_holder&) = delete;
    cst_utterance_holder& operator=(const cst_utterance_holder&) = delete;
    cst_utterance* get() const { return u_; }
    cst_utterance* release() {
        cst_utterance* u = u_;
        u_ = nullptr;
        return u;
    }

private:
    cst_utterance* u_;
};

// Relations.
cst_relation* new_relation(const char* name, cst_utterance* u);
void delete_relation(cst_relation* r);
cst_item* relation_head(const cst_relation* r);
cst_item* relation_tail(const cst_relation* r);
const char* relation_name(const cst_relation* r);
cst_item* relation_append(cst_relation* r, cst_item* li);
cst_item* relation_prepend(cst_relation* r, cst_item* li);

// Items.
cst_item* new_item_relation(cst_relation* r, cst_item* li);
void item_contents_set(cst_item* item, cst_item* li);
void item_unref_contents(cst_item* item);
cst_item* item_append(cst_item* li, cst_item* ni);
cst_item* item_prepend(cst_item* li, cst_item* ni);
cst_item* item_add_daughter(cst_item* parent, cst_item* nd);
void delete_item(cst_item* item);

cst_item* item_next(const cst_item* item);
cst_item* item_prev(const cst_item* item);
cst_item* item_daughter(const cst_item* item);
cst_item* item_last_daughter(const cst_item* item);
cst_item* item_nth_daughter(const cst_item* item, int n);
cst_item* item_parent(const cst_item* item);
cst_item* item_as(const cst_item* item, const char* relname);
cst_utterance* item_utt(const cst_item* item);
int item_equal(const cst_item* a, const cst_item* b);

cst_features* item_feats(const cst_item* item);
int item_feat_present(const cst_item* item, const char* name);
int item_feat_remove(const cst_item* item, const char* name);
const cst_val* item_feat(const cst_item* item, const char* name);
int32_t item_feat_int(const cst_item* item, const char* name);
float item_feat_float(const cst_item* item, const char* name);
const char* item_feat_string(const cst_item* item, const char* name);
void item_set(const cst_item* item, const char* name, const cst_val* v);
void item_set_int(const cst_item* item, const char* name, int32_t v);
void item_set_float(const cst_item* item, const char* name, float v);
void item_set_string(const cst_item* item, const char* name, const char* v);
