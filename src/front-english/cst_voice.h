// Voices and the synthesis chain: a voice carries what the stages consult as named features; an
// utterance made for a text links them under its own and runs the stages of the module table in order.
#pragma once
#include "front-english/cst_utterance.h"
#include "front-english/ssml_info.h"

struct cst_voice {
    const char* name;
    cst_features* features;
    cst_features* feature_functions;
    cst_utterance* (*utt_init)(cst_utterance* u, cst_voice* v);
};

struct cst_synth_module {
    const char* hookname;
    cst_utterance* (*defhook)(cst_utterance*);
};

cst_voice* new_voice();
void delete_voice(cst_voice* v);
void val_delete_voice(void* v);

cst_utterance* utt_init(cst_utterance* u, cst_voice* v);
cst_utterance* apply_synth_module(cst_utterance* u, const cst_synth_module* mod);
cst_utterance* apply_synth_method(cst_utterance* u, const cst_synth_module meth[]);
cst_utterance* utt_synth(cst_utterance* u);
cst_utterance* apply_synth_module_ttsinfo(cst_utterance* u, const cst_synth_module* mod, int* token_words, int* token_count);
cst_utterance* apply_synth_method_ttsinfo(cst_utterance* u, const cst_synth_module meth[], int* token_words, int* token_count);
cst_utterance* utt_synth_ttsinfo(cst_utterance* u, int* token_words, int* token_count);

cst_utterance* flite_do_synth(cst_utterance* u, cst_voice* v, cst_utterance* (*synth)(cst_utterance*));
cst_utterance* flite_do_synth_ttsinfo(cst_utterance* u, cst_voice* v, cst_utterance* (*synth)(cst_utterance*),
                                      int* token_words, int* token_count);
cst_utterance* flite_synth_text(const char* text, cst_voice* v);
cst_utterance* flite_synth_text_ttsinfo(const char* text, cst_voice* v, int* token_words, int* token_count);
// The utterance takes the list over.
cst_utterance* flite_synth_text_ttsinfo_ssml(const char* text, cst_voice* v, int* token_words, int* token_count,
                                             SSMLInfoStruct* list);

// The module table of utt_synth, ended by a row with a null name.
extern const cst_synth_module utt_synth_modules[];

// The English voice.
void usenglish_init(cst_voice* v);
cst_utterance* eng_voice_postlex(cst_utterance* u);
cst_voice* register_cmu_us_tovu(const char* path);
void unregister_cmu_us_tovu(cst_voice* v);
