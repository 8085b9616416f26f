// The utterance record's life: initialising, clearing, word codes and the debugging dump.
#include "front-japan/jtalk/jpcommon/jpcommon_label.h"

#include <cstring>

#include "front-japan/jtalk/jpcommon/label_tables.h"

namespace {

// Linear search for the exact name, with null counting as the empty string. The fallback reads the
// first row, so the table must not be empty.
const char* lookupCode(jpcommon::Table<jpcommon::WordCode> table, const char* name, const char* what) {
    const char* key = name ? name : "";
    for (const jpcommon::WordCode& row : table)
        if (std::strcmp(row.name, key) == 0) return row.code;
    std::fprintf(stderr, "WARNING: JPCommonLabelWord_initializel() in jpcommon_label: %s is unknown %s.\n", key, what);
    return table.begin()->code;
}

}  // namespace

void JPCommonLabel_initialize(JPCommonLabel* label) {
    if (!label) return;
    JPCommonLabel_clear(label);
}

void JPCommonLabel_clear(JPCommonLabel* label) {
    if (!label) return;
    label->size = 0;
    label->feature.clear();
    // The head and tail pointers point into the stores, so both are reset together; clearing only
    // the stores would leave the pointers dangling. Record pointers that a caller kept are invalid
    // afterwards, as is the label array.
    label->breath_head = label->breath_tail = nullptr;
    label->accent_head = label->accent_tail = nullptr;
    label->word_head = label->word_tail = nullptr;
    label->mora_head = label->mora_tail = nullptr;
    label->phoneme_head = label->phoneme_tail = nullptr;
    label->short_pause_flag = 0;
    label->breath_store.clear();
    label->accent_store.clear();
    label->word_store.clear();
    label->mora_store.clear();
    label->phoneme_store.clear();
}

void JPCommonLabelWord_initialize(JPCommonLabelWord* word, const char* pron, const char* pos, const char* ctype,
                                  const char* cform, JPCommonLabelMora* head, JPCommonLabelMora* tail,
                                  JPCommonLabelWord* prev) {
    word->pron = pron ? pron : "";
    word->pos = lookupCode(jpcommon::posCodes(), pos, "POS");
    word->ctype = lookupCode(jpcommon::ctypeCodes(), ctype, "conjugation type");
    word->cform = lookupCode(jpcommon::cformCodes(), cform, "conjugation form ");
    word->head = head;
    word->tail = tail;
    word->prev = prev;
    word->next = nullptr;
    // `up` stays null until the word is placed in an accent phrase; until then the label writer
    // finds no phrase or breath group for its phonemes.
    word->up = nullptr;
}

int JPCommonLabel_get_size(const JPCommonLabel* label) { return label ? label->size : 0; }

const std::string* JPCommonLabel_get_feature(const JPCommonLabel* label) {
    // Points at the first of `size` strings held by the vector, so it lasts only until the labels
    // are rebuilt or cleared.
    return label && !label->feature.empty() ? label->feature.data() : nullptr;
}

void JPCommonLabel_fprint(const JPCommonLabel* label, FILE* fp) {
    if (!label || !fp) return;
    int breathNo = 0;
    for (const JPCommonLabelBreathGroup* b = label->breath_head; b; b = b->next) {
        std::fprintf(fp, "%d\n", breathNo++);
        int phraseNo = 0;
        // The `next` links run through the whole utterance, across breath group, phrase and word
        // borders, so each inner loop stops at its parent's tail; without the breaks, the first
        // breath group would also print what follows it. A pause without a mora belongs to no
        // parent and is not printed.
        for (const JPCommonLabelAccentPhrase* a = b->head; a; a = a->next) {
            std::fprintf(fp, "   %d\n", phraseNo++);
            for (const JPCommonLabelWord* w = a->head; w; w = w->next) {
                std::fprintf(fp, "      %s %s %s %s\n", w->pron.c_str(), w->pos.c_str(), w->ctype.c_str(),
                             w->cform.c_str());
                for (const JPCommonLabelMora* m = w->head; m; m = m->next) {
                    std::fprintf(fp, "         %s\n", m->mora.c_str());
                    for (const JPCommonLabelPhoneme* p = m->head; p; p = p->next) {
                        std::fprintf(fp, "            %s\n", p->phoneme.c_str());
                        if (p == m->tail) break;
                    }
                    if (m == w->tail) break;
                }
                if (w == a->tail) break;
            }
            if (a == b->tail) break;
        }
    }
}

void JPCommonLabel_print(const JPCommonLabel* label) { JPCommonLabel_fprint(label, stdout); }
