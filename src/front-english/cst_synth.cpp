/*
 * Builds an utterance from text and passes it through a fixed chain of processing modules. The
 * flite_synth_text functions create the utterance and store the text, then the flite_do_synth
 * functions link in the voice's features and run the chain. Linking has to come first, because
 * each module looks in the utterance's features for a replacement before using its default. The
 * ttsinfo variants do the same but also hand token_words and token_count to the default text
 * analysis.
 */
#include <cstring>

#include "front-english/cst_cart.h"
#include "front-english/cst_lexical_insertion.h"
#include "front-english/cst_phrasing.h"
#include "front-english/cst_tokenization.h"
#include "front-english/cst_voice.h"

cst_voice* new_voice() {
    cst_voice* v = cst_alloc(cst_voice, 1);
    v->features = new_features();
    v->feature_functions = new_features();
    return v;
}

void delete_voice(cst_voice* v) {
    if (!v) return;
    delete_features(v->features);
    delete_features(v->feature_functions);
    cst_free(v);
}

void val_delete_voice(void* v) { delete_voice(static_cast<cst_voice*>(v)); }

// Modules run in this order, each on the utterance the previous one returned. A null default, as
// for postlex_func, means the step is skipped unless a feature of that name supplies a function.
// The null name ends the table.
const cst_synth_module utt_synth_modules[] = {
    {"tokenizer_func", default_tokenization},
    {"textanalysis_func", default_textanalysis},
    {"pos_tagger_func", default_pos_tagger},
    {"phrasing_func", default_phrasing},
    {"lexical_insertion_func", default_lexical_insertion},
    {"pause_insertion_func", default_pause_insertion},
    {"intonation_func", cart_intonation},
    {"postlex_func", nullptr},
    {nullptr, nullptr},
};

cst_utterance* utt_init(cst_utterance* u, cst_voice* v) {
    feat_link_into(v->features, u->features);
    feat_link_into(v->feature_functions, u->feature_functions);
    // Runs after linking, so the voice's own hook sees an utterance that already has the voice's
    // features.
    if (v->utt_init) v->utt_init(u, v);
    return u;
}

cst_utterance* apply_synth_module(cst_utterance* u, const cst_synth_module* mod) {
    // A function stored under the hook's name takes precedence over the default.
    if (const cst_val* f = feat_val(u->features, mod->hookname)) return val_uttfunc(f)(u);
    if (mod->defhook) return mod->defhook(u);
    return u;
}

cst_utterance* apply_synth_method(cst_utterance* u, const cst_synth_module meth[]) {
    // A null result from a module stops the chain and is passed on as failure.
    for (int i = 0; u && meth[i].hookname; ++i) u = apply_synth_module(u, &meth[i]);
    return u;
}

cst_utterance* utt_synth(cst_utterance* u) { return apply_synth_method(u, utt_synth_modules); }

cst_utterance* apply_synth_module_ttsinfo(cst_utterance* u, const cst_synth_module* mod, int* token_words,
                                          int* token_count) {
    // A replacement function receives only the utterance, so token_words and token_count are not
    // passed to it.
    if (const cst_val* f = feat_val(u->features, mod->hookname)) return val_uttfunc(f)(u);
    if (std::strstr(mod->hookname, "textanalysis_func") && mod->defhook)
        return default_textanalysis_ttsinfo(u, token_words, token_count);
    if (mod->defhook) return mod->defhook(u);
    return u;
}

cst_utterance* apply_synth_method_ttsinfo(cst_utterance* u, const cst_synth_module meth[], int* token_words,
                                          int* token_count) {
    for (int i = 0; u && meth[i].hookname; ++i) u = apply_synth_module_ttsinfo(u, &meth[i], token_words, token_count);
    return u;
}

cst_utterance* utt_synth_ttsinfo(cst_utterance* u, int* token_words, int* token_count) {
    return apply_synth_method_ttsinfo(u, utt_synth_modules, token_words, token_count);
}

cst_utterance* flite_do_synth(cst_utterance* u, cst_voice* v, cst_utterance* (*synth)(cst_utterance*)) {
    // Takes over u: it is freed if initialization throws or synth fails, and goes to the caller
    // only on success.
    cst_utterance_holder hold(u);
    utt_init(u, v);
    if (!synth(u)) return nullptr;
    return hold.release();
}

cst_utterance* flite_do_synth_ttsinfo(cst_utterance* u, cst_voice* v, cst_utterance* (*)(cst_utterance*),
                                      int* token_words, int* token_count) {
    cst_utterance_holder hold(u);
    utt_init(u, v);
    if (!utt_synth_ttsinfo(u, token_words, token_count)) return nullptr;
    return hold.release();
}

cst_utterance* flite_synth_text(const char* text, cst_voice* v) {
    cst_utterance* u = new_utterance();
    {
        // Guards u only while the text is stored; it is released afterwards because flite_do_synth
        // takes over ownership.
        cst_utterance_holder hold(u);
        utt_set_input_text(u, text);
        hold.release();
    }
    return flite_do_synth(u, v, utt_synth);
}

cst_utterance* flite_synth_text_ttsinfo(const char* text, cst_voice* v, int* token_words, int* token_count) {
    cst_utterance* u = new_utterance();
    {
        cst_utterance_holder hold(u);
        utt_set_input_text(u, text);
        hold.release();
    }
    return flite_do_synth_ttsinfo(u, v, utt_synth, token_words, token_count);
}

cst_utterance* flite_synth_text_ttsinfo_ssml(const char* text, cst_voice* v, int* token_words, int* token_count,
                                             SSMLInfoStruct* list) {
    cst_utterance* u = nullptr;
    try {
        u = new_utterance();
    } catch (...) {
        // This function owns list from the start, so it must be freed even when no utterance could
        // be made.
        delete_ssml_info(list);
        throw;
    }
    {
        cst_utterance_holder hold(u);
        try {
            utt_set_input_text_ssml(u, text, list);
        } catch (...) {
            // Once "input_ssml" is present the list belongs to the utterance, and freeing it here
            // too would free it twice.
            if (!feat_present(u->features, "input_ssml")) delete_ssml_info(list);
            throw;
        }
        hold.release();
    }
    return flite_do_synth_ttsinfo(u, v, utt_synth, token_words, token_count);
}
