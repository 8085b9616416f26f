/*
 * Handles the linked list of SSML attributes: counting and freeing it, wrapping it in a typed
 * value, storing it on an utterance, and merging a span of nodes into one record. The merged
 * record is returned by value with its own copies of the text, so it doesn't depend on the list
 * afterwards.
 */
#include "front-english/ssml_info.h"

#include <cstdlib>
#include <cstring>

#include "front-english/cst_utterance.h"

int get_len(SSMLInfoStruct* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

void delete_ssml_info(SSMLInfoStruct* list) {
    while (list) {
        // The link is read before the node is freed, as it can't be read after.
        SSMLInfoStruct* next = list->next;
        std::free(list);
        list = next;
    }
}

cst_val* ssml_info_val(SSMLInfoStruct* list) { return val_new_typed(cst_val_type_ssml_info, list); }

SSMLInfoStruct* val_ssml_info(const cst_val* v) {
    return static_cast<SSMLInfoStruct*>(val_generic(v, cst_val_type_ssml_info, "ssml_info"));
}

void val_delete_ssml_info(void*) {}

namespace {

void takeField(char (&to)[100], const char (&from)[100]) {
    if (!from[0]) return;
    // At most 99 bytes are copied, which leaves room for the terminator even if the source fills
    // its array.
    const size_t n = strnlen(from, sizeof from - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

}  // namespace

SSMLInfoStruct get_ssml_info(SSMLInfoStruct* list, int start, int end) {
    SSMLInfoStruct rec;
    std::memset(&rec, 0, sizeof rec);
    // Starts below 1 count as 1. With start 2 and end 4 the loop merges nodes 2 and 3, and it
    // stops early if the list is shorter.
    const int first = start >= 1 ? start : 1;
    SSMLInfoStruct* node = list;
    for (int p = 1; node && p < first; ++p) node = node->next;
    for (int p = first; node && p < end; ++p, node = node->next) {
        takeField(rec.volume, node->volume);
        takeField(rec.pitch, node->pitch);
        takeField(rec.rate, node->rate);
        takeField(rec.break_time, node->break_time);
        takeField(rec.break_strength, node->break_strength);
        takeField(rec.action_type, node->action_type);
    }
    return rec;
}

int utt_set_input_text_ssml(cst_utterance* u, const char* text, SSMLInfoStruct* list) {
    feat_set_string(u->features, "input_text", text);
    feat_set(u->features, "input_ssml", ssml_info_val(list));
    return 0;
}
