/*
 * Turns an utterance's input text into a Token relation and then a Word relation, and judges where
 * one utterance ends and the next begins. default_tokenization has to run before
 * default_textanalysis, which walks the tokens and hangs the words of each one under it. The two
 * stages meet only in the utterance, whose features supply the text, the character sets and the
 * token-to-words function. default_utt_break works on a live stream instead, weighing the token
 * just read against the last one stored.
 */
#include "front-english/cst_tokenization.h"

#include <cstring>

#include "front-english/cst_ffeature.h"
#include "front-english/ssml_info.h"

namespace {

// Null for a missing feature makes the tokenizer fall back to its default character set.
const char* paramOrNull(const cst_utterance* u, const char* name) {
    const cst_val* v = feat_val(u->features, name);
    return v ? val_string(v) : nullptr;
}

SSMLInfoStruct* ssmlList(const cst_utterance* u) {
    const cst_val* v = feat_val(u->features, "input_ssml");
    return v ? val_ssml_info(v) : nullptr;
}

// ASCII only: the bytes of an accented capital do not count as upper case in the break rules.
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// The company whose written name carries its own exclamation mark.
bool isBangCompany(const char* name) {
    return std::strcmp(name, "Yahoo") == 0 || std::strcmp(name, "YAHOO") == 0 || std::strcmp(name, "yahoo") == 0;
}

}  // namespace

cst_utterance* default_tokenization(cst_utterance* u) {
    const char* text = utt_input_text(u);
    SSMLInfoStruct* ssml = ssmlList(u);
    cst_relation* r = utt_relation_create(u, "Token");
    cst_tokenstream_holder ts(ts_open_string(text, paramOrNull(u, "text_whitespace"),
                                             paramOrNull(u, "text_singlecharsymbols"),
                                             paramOrNull(u, "text_prepunctuation"),
                                             paramOrNull(u, "text_postpunctuation")));
    cst_tokenstream* s = ts.get();
    while (!ts_eof(s)) {
        const int start = s->file_pos;
        const char* token = ts_get(s);
        // Trailing whitespace, or opening punctuation with nothing after it, leaves an empty body
        // and gets no item.
        if (token[0] == '\0') continue;
        // While text remains, file_pos is one past the waiting byte, but it stops advancing at the
        // end. Adding 1 there keeps one scale: in "hi yo" the tokens span 1 to 3 and 3 to 6.
        const int end = s->file_pos + (ts_eof(s) ? 1 : 0);
        cst_item* t = relation_append(r, nullptr);
        item_set_string(t, "name", token);
        item_set_string(t, "whitespace", s->whitespace);
        item_set_string(t, "prepunctuation", s->prepunctuation);
        item_set_string(t, "punc", s->postpunctuation);
        item_set_int(t, "file_pos", s->file_pos);
        item_set_int(t, "line_number", s->line_number);
        if (ssml) {
            const SSMLInfoStruct rec = get_ssml_info(ssml, start, end);
            item_set_string(t, "ssml_pitch", rec.pitch);
            item_set_string(t, "ssml_rate", rec.rate);
            item_set_string(t, "ssml_volume", rec.volume);
            item_set_string(t, "ssml_break_strength", rec.break_strength);
            item_set_string(t, "ssml_break_time", rec.break_time);
            item_set_string(t, "ssml_action_type", rec.action_type);
        }
    }
    return u;
}

cst_val* default_tokentowords(cst_item* token) {
    return cons_val(string_val(item_feat_string(token, "name")), nullptr);
}

cst_item* add_token_words(cst_item* token, cst_relation* words, const cst_val* list) {
    cst_item* last = nullptr;
    for (const cst_val* p = list; p; p = val_cdr(p)) {
        const cst_val* e = val_car(p);
        cst_item* w = item_add_daughter(token, nullptr);
        if (cst_val_consp(e)) {
            item_set_string(w, "name", val_string(val_car(e)));
            // The features are the second list element, not the cdr itself, so the entry needs two
            // cells.
            feat_copy_into(val_features(val_car(val_cdr(e))), item_feats(w));
        } else {
            item_set_string(w, "name", val_string(e));
        }
        // The new Word item shares the contents of w, so the name and features set above show in
        // both relations.
        relation_append(words, w);
        last = w;
    }
    return last;
}

cst_utterance* default_textanalysis(cst_utterance* u) {
    cst_relation* words = utt_relation_create(u, "Word");
    const cst_val* fv = feat_val(u->features, "tokentowords_func");
    const cst_itemfunc ttw = fv ? val_itemfunc(fv) : default_tokentowords;
    for (cst_item* t = relation_head(utt_relation(u, "Token")); t; t = item_next(t)) {
        cst_val_holder list(ttw(t));
        add_token_words(t, words, list.get());
    }
    return u;
}

int default_utt_break(cst_tokenstream* ts, const char* next_token, cst_relation* tokens) {
    // With no token stored yet, both strings are empty and only a blank line can give a break.
    const cst_item* last = relation_tail(tokens);
    const char* name = last ? item_feat_string(last, "name") : "";
    const char* punc = last ? item_feat_string(last, "punc") : "";
    const char* ws = ts->whitespace ? ts->whitespace : "";
    const char* nl = std::strchr(ws, '\n');
    // The first and last newline differ, so there are at least two: a break whatever the
    // punctuation.
    if (nl && std::strrchr(ws, '\n') != nl) return 1;
    if (isBangCompany(name) && std::strchr(punc, '!') && isLower(next_token[0])) return 0;
    if (std::strpbrk(punc, ":?!")) return 1;
    if (!std::strchr(punc, '.')) return 0;
    if (std::strlen(ws) >= 2) return isUpper(next_token[0]) ? 1 : 0;
    if (!isUpper(next_token[0])) return 0;
    const size_t n = std::strlen(name);
    // A full stop before a single space may belong to an abbreviation. "U.S." (name "U.S") ends in
    // a capital and "Mr." is short and capitalised, so neither breaks; "cat." and "Smith." do.
    if (n > 0 && isUpper(name[n - 1])) return 0;
    if (n >= 4) return 1;
    return isUpper(name[0]) ? 0 : 1;
}
