// The English voice: its features, its feature functions and its one registration per process.
#include "front-english/cst_cart.h"
#include "front-english/cst_ffunctions.h"
#include "front-english/cst_lexical_insertion.h"
#include "front-english/cst_lexicon.h"
#include "front-english/cst_phoneset.h"
#include "front-english/cst_tokenization.h"
#include "front-english/cst_voice.h"
#include "front-english/us_expand.h"

namespace {

// Holds the one voice between registration and unregistration; null means none is registered. It
// is read and written without a lock, so threads must not enter the two functions below at once.
cst_voice* cmu_us_tovu_diphone = nullptr;

}  // namespace

cst_utterance* eng_voice_postlex(cst_utterance* u) { return cmu_postlex(u); }

// Sets the language part of a voice; the lexicon and the post-lexical hook are added by the
// registering function.
void usenglish_init(cst_voice* v) {
    feat_set(v->features, "utt_break", breakfunc_val(default_utt_break));
    feat_set(v->features, "phoneset", phoneset_val(&us_phoneset));
    feat_set_string(v->features, "silence", us_phoneset.silence);
    feat_set_string(v->features, "text_whitespace", " \t\n\r");
    feat_set_string(v->features, "text_postpunctuation", "\"'`.,:;!?(){}[]");
    feat_set_string(v->features, "text_prepunctuation", "\"'`({[");
    feat_set_string(v->features, "text_singlecharsymbols", "");
    feat_set(v->features, "tokentowords_func", itemfunc_val(us_tokentowords));
    feat_set(v->features, "pos_tagger_cart", cart_val(&us_pos_cart));
    feat_set(v->features, "phrasing_cart", cart_val(&us_phrasing_cart));
    feat_set(v->features, "int_cart_accents", cart_val(&us_int_accent_cart));
    feat_set(v->features, "int_cart_tones", cart_val(&us_int_tone_cart));
    us_ff_register(v->feature_functions);
}

// Ignores its argument and hands every caller the same pointer until that voice is unregistered.
cst_voice* register_cmu_us_tovu(const char*) {
    if (cmu_us_tovu_diphone) return cmu_us_tovu_diphone;
    cst_voice* v = new_voice();
    v->name = "tovu";
    try {
        usenglish_init(v);
        feat_set(v->features, "lexicon", lexicon_val(cmu_lex_init()));
        feat_set(v->features, "postlex_func", uttfunc_val(eng_voice_postlex));
        // Comes after the last feat_set, so the index is built over the full set of features.
        feat_build_index(v->features);
    } catch (...) {
        // The pointer is still null here, so a later call starts afresh.
        delete_voice(v);
        throw;
    }
    cmu_us_tovu_diphone = v;
    return v;
}

void unregister_cmu_us_tovu(cst_voice* v) {
    // Null, or a voice other than the registered one, is left untouched.
    if (!v || v != cmu_us_tovu_diphone) return;
    delete_voice(v);
    // Without this reset the next registration would return the deleted voice.
    cmu_us_tovu_diphone = nullptr;
}
