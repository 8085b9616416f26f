/*
 * Splits an utterance into words, groups the words into phrases and puts pauses between them. Text
 * analysis expands tokens into words and stores one predicted break flag per word in the
 * utterance; phrasing reads and adjusts those flags while it builds phrases; pause insertion then
 * uses the phrases and the finished syllable structure. Flags are matched to words purely by
 * position, so the passes must visit tokens and their words in the same order.
 */
#include "front-english/cst_phrasing.h"

#include <cstring>
#include <string>
#include <vector>

#include "front-english/cst_ffeature.h"
#include "front-english/cst_tokenization.h"
#include "front-english/phrase_break.h"

namespace {

const char* tokenFeat(const cst_item* t, const char* name) {
    return item_feat_present(t, name) ? item_feat_string(t, name) : "";
}

// The words of one token are one reading ("nineteen ninety nine"): no predicted break falls between
// them. A word the token rules marked with "break" (the groups of a telephone number) ends a phrase.
void keep_tokens_whole(cst_relation* tokens, std::vector<int>& flags) {
    // Counts words across all tokens, in step with flags. For a three-word token predicted 1, 0, 1
    // the result is 0, 0, 1: the last word keeps its prediction, since a phrase may end between
    // tokens.
    size_t i = 0;
    for (cst_item* t = relation_head(tokens); t; t = item_next(t)) {
        for (cst_item* w = item_daughter(t); w && i < flags.size(); w = item_next(w), ++i) {
            if (std::strcmp(tokenFeat(w, "break"), "1") == 0)
                flags[i] = 1;
            else if (item_next(w))
                flags[i] = 0;
        }
    }
}

}  // namespace

cst_utterance* default_textanalysis_ttsinfo(cst_utterance* u, int* token_words, int* token_count) {
    cst_relation* words = utt_relation_create(u, "Word");
    const cst_val* fv = feat_val(u->features, "tokentowords_func");
    const cst_itemfunc ttw = fv ? val_itemfunc(fv) : default_tokentowords;
    cst_relation* tokens = utt_relation(u, "Token");

    // Sizing pass: the English rules settle each token's "punc" and "nsw" here, so the building pass
    // sees the same words and punctuation.
    size_t bytes = 0, items = 0;
    // Each word and each non-empty punctuation string counts as one item and as its length plus
    // one byte for the space after it, matching what the building pass appends.
    for (cst_item* t = relation_head(tokens); t; t = item_next(t)) {
        cst_val_holder list(ttw(t));
        for (const cst_val* p = list.get(); p; p = val_cdr(p)) {
            const cst_val* e = val_car(p);
            bytes += std::strlen(val_string(cst_val_consp(e) ? val_car(e) : e)) + 1;
            ++items;
        }
        const char* punc = item_feat_string(t, "punc");
        if (punc[0]) {
            bytes += std::strlen(punc) + 1;
            ++items;
        }
    }
    std::string text;
    text.reserve(bytes + 10);
    std::vector<int> mask(items + 10, 0);
    size_t at = 0;
    cst_item* lastWord = nullptr;
    // Text and mask grow together, 1 for a word and -1 for punctuation. A token giving "nineteen",
    // "ninety", "nine" with punctuation "," adds "nineteen ninety nine , " and 1, 1, 1, -1, and
    // its word count is 3.
    for (cst_item* t = relation_head(tokens); t; t = item_next(t)) {
        cst_val_holder list(ttw(t));
        int count = 0;
        for (const cst_val* p = list.get(); p; p = val_cdr(p)) {
            const cst_val* e = val_car(p);
            cst_item* word = item_add_daughter(t, nullptr);
            const char* name = val_string(cst_val_consp(e) ? val_car(e) : e);
            item_set_string(word, "name", name);
            if (cst_val_consp(e)) feat_copy_into(val_features(val_car(val_cdr(e))), item_feats(word));
            // Set after the entry's own features are copied, so a "punc" among them does not
            // survive; only the token's punctuation is attached, further down.
            item_set_string(word, "punc", "");
            relation_append(words, word);
            lastWord = word;
            text += name;
            text += ' ';
            if (at < mask.size()) mask[at++] = 1;
            ++count;
        }
        // The count is read as well as written, so the caller must set it before the call. Once it
        // reaches the limit, later tokens still produce words but no count.
        if (token_words && token_count && *token_count >= 0 && *token_count < ENG_MAX_TOKEN_WORDS)
            token_words[(*token_count)++] = count;
        const char* punc = item_feat_string(t, "punc");
        if (punc[0]) {
            text += punc;
            text += ' ';
            if (at < mask.size()) mask[at++] = -1;
            // lastWord outlives its token, so punctuation from a token without words goes to the
            // word before it. With no earlier word it appears only in the text.
            if (lastWord) item_set_string(lastWord, "punc", punc);
        }
    }
    if (!text.empty()) text.pop_back();
    int nwords = 0;
    for (cst_item* w = relation_head(words); w; w = item_next(w)) ++nwords;
    std::vector<int> flags(static_cast<size_t>(nwords) + 5, 0);
    phrase_predict_main(text.c_str(), mask.data(), flags.data());
    keep_tokens_whole(tokens, flags);
    // The utterance's flag array has a fixed size; predictions for words beyond it are dropped.
    const int keep = nwords < CST_UTT_MAX_PHRASE_BREAKS ? nwords : CST_UTT_MAX_PHRASE_BREAKS;
    for (int i = 0; i < keep; ++i) u->phrase_break_flags[i] = flags[i];
    return u;
}

cst_utterance* default_phrasing(cst_utterance* u) {
    cst_relation* phrases = utt_relation_create(u, "Phrase");
    cst_item* open = nullptr;
    int i = 0;
    for (cst_item* t = relation_head(utt_relation(u, "Token")); t; t = item_next(t)) {
        const char* strength = tokenFeat(t, "ssml_break_strength");
        for (cst_item* w = item_daughter(t); w; w = item_next(w), ++i) {
            // A phrase is opened only when a word needs one, so a break after the very last word
            // leaves no empty phrase behind.
            if (!open) {
                open = relation_append(phrases, nullptr);
                item_set_string(open, "name", "BB");
            }
            item_add_daughter(open, item_as(w, "Word") ? item_as(w, "Word") : w);
            // Words past the flag array's end have no flag; they close no phrase unless asked to.
            const bool hasFlag = i < CST_UTT_MAX_PHRASE_BREAKS;
            // A break strength on the token overrides the prediction, and the flag is rewritten so
            // that it agrees with the phrases built here. Other strengths, including none, leave
            // the prediction in force.
            if (std::strcmp(strength, "strong") == 0 || std::strcmp(strength, "x-strong") == 0) {
                if (hasFlag) u->phrase_break_flags[i] = 1;
                open = nullptr;
            } else if (std::strcmp(strength, "weak") == 0 || std::strcmp(strength, "x-weak") == 0) {
                if (hasFlag) u->phrase_break_flags[i] = 0;
            } else if (hasFlag && u->phrase_break_flags[i] == 1) {
                open = nullptr;
            }
        }
    }
    return u;
}

cst_utterance* default_pause_insertion(cst_utterance* u) {
    const char* sil = val_string(feat_val(u->features, "silence"));
    cst_relation* segs = utt_relation_present(u, "Segment") ? utt_relation(u, "Segment") : utt_relation_create(u, "Segment");
    cst_item* first = relation_head(segs);
    // The utterance gets a leading pause even when it has no segments yet.
    cst_item* p = first ? item_prepend(first, nullptr) : relation_append(segs, nullptr);
    item_set_string(p, "name", sil);

    const cst_relation* phraseRel = utt_relation_present(u, "Phrase") ? utt_relation(u, "Phrase") : nullptr;
    for (cst_item* ph = phraseRel ? relation_head(phraseRel) : nullptr; ph; ph = item_next(ph)) {
        // Words without segments cannot anchor a pause, so the search moves back to the nearest
        // word in the phrase that has one. If no word has any, the phrase gets no pause.
        for (cst_item* w = item_last_daughter(ph); w; w = item_prev(w)) {
            cst_item* s = path_to_item(w, "R:SylStructure.daughtern.daughtern.R:Segment");
            if (s) {
                cst_item* pause = item_append(s, nullptr);
                item_set_string(pause, "name", sil);
                break;
            }
        }
    }

    static const char* const kCarried[] = {"ssml_pitch", "ssml_rate", "ssml_volume", "ssml_action_type"};
    // Must follow the insertion above, because break attributes go on the segment right after a
    // word's last one, and only if it is named "pau".
    for (cst_item* t = relation_head(utt_relation(u, "Token")); t; t = item_next(t)) {
        const char* breakTime = tokenFeat(t, "ssml_break_time");
        const char* breakStrength = tokenFeat(t, "ssml_break_strength");
        for (cst_item* w = item_daughter(t); w; w = item_next(w)) {
            cst_item* after = path_to_item(w, "R:SylStructure.daughtern.daughtern.R:Segment.n");
            if (after && std::strcmp(item_feat_string(after, "name"), "pau") == 0) {
                if (breakTime[0]) item_set_string(after, "ssml_break_time", breakTime);
                if (breakStrength[0]) item_set_string(after, "ssml_break_strength", breakStrength);
            }
            // The carried attributes are set on every segment of the word, as empty strings where
            // the token lacks them, whereas break attributes are written only when non-empty.
            const cst_item* ws = item_as(w, "SylStructure");
            for (cst_item* syl = ws ? item_daughter(ws) : nullptr; syl; syl = item_next(syl))
                for (cst_item* seg = item_daughter(syl); seg; seg = item_next(seg))
                    for (const char* f : kCarried) item_set_string(seg, f, tokenFeat(t, f));
        }
    }
    return u;
}
