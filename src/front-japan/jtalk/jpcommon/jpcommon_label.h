// The utterance from which Japanese full-context labels are written: breath groups, accent phrases,
// words, morae and phonemes, linked both ways, filled word by word and then written one label per
// phoneme plus a silence label at each end.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

struct JPCommonLabelBreathGroup;
struct JPCommonLabelAccentPhrase;
struct JPCommonLabelWord;
struct JPCommonLabelMora;

struct JPCommonLabelPhoneme {
    std::string phoneme;
    JPCommonLabelPhoneme* prev = nullptr;
    JPCommonLabelPhoneme* next = nullptr;
    JPCommonLabelMora* up = nullptr;  // null for a pause
};

struct JPCommonLabelMora {
    std::string mora;
    JPCommonLabelPhoneme* head = nullptr;
    JPCommonLabelPhoneme* tail = nullptr;
    JPCommonLabelMora* prev = nullptr;
    JPCommonLabelMora* next = nullptr;
    JPCommonLabelWord* up = nullptr;
    int index = 0;  // 1-based position in the utterance, set when the labels are written
};

struct JPCommonLabelWord {
    std::string pron;
    std::string pos;    // codes of Part-of-speech, conjugation type and form, as labels carry them
    std::string ctype;
    std::string cform;
    JPCommonLabelMora* head = nullptr;
    JPCommonLabelMora* tail = nullptr;
    JPCommonLabelWord* prev = nullptr;
    JPCommonLabelWord* next = nullptr;
    JPCommonLabelAccentPhrase* up = nullptr;
};

struct JPCommonLabelAccentPhrase {
    int accent = 0;        // mora of the nucleus, 0 when flat
    std::string emotion;   // empty when unset; "1" marks a question
    JPCommonLabelWord* head = nullptr;
    JPCommonLabelWord* tail = nullptr;
    JPCommonLabelAccentPhrase* prev = nullptr;
    JPCommonLabelAccentPhrase* next = nullptr;
    JPCommonLabelBreathGroup* up = nullptr;
    int index = 0;  // 1-based position in the utterance, set when the labels are written
};

struct JPCommonLabelBreathGroup {
    JPCommonLabelAccentPhrase* head = nullptr;
    JPCommonLabelAccentPhrase* tail = nullptr;
    JPCommonLabelBreathGroup* prev = nullptr;
    JPCommonLabelBreathGroup* next = nullptr;
    int index = 0;  // 1-based position in the utterance, set when the labels are written
};

struct JPCommonLabel {
    int size = 0;
    std::vector<std::string> feature;
    JPCommonLabelBreathGroup* breath_head = nullptr;
    JPCommonLabelBreathGroup* breath_tail = nullptr;
    JPCommonLabelAccentPhrase* accent_head = nullptr;
    JPCommonLabelAccentPhrase* accent_tail = nullptr;
    JPCommonLabelWord* word_head = nullptr;
    JPCommonLabelWord* word_tail = nullptr;
    JPCommonLabelMora* mora_head = nullptr;
    JPCommonLabelMora* mora_tail = nullptr;
    JPCommonLabelPhoneme* phoneme_head = nullptr;
    JPCommonLabelPhoneme* phoneme_tail = nullptr;
    int short_pause_flag = 0;

    // Storage of the records above; addresses stay put while records are added.
    std::deque<JPCommonLabelBreathGroup> breath_store;
    std::deque<JPCommonLabelAccentPhrase> accent_store;
    std::deque<JPCommonLabelWord> word_store;
    std::deque<JPCommonLabelMora> mora_store;
    std::deque<JPCommonLabelPhoneme> phoneme_store;
};

// The English front end's way from English text to phone-info records: a malloc'ed array of *count
// malloc'ed records (null when there is none). The label writer frees both.
using JPCommonEnglishParser = char** (*)(const char* text, int* count);

void JPCommonLabel_initialize(JPCommonLabel* label);
void JPCommonLabel_clear(JPCommonLabel* label);

// Codes looked up from the label-level names; an unknown name takes the first row's code (warned).
void JPCommonLabelWord_initialize(JPCommonLabelWord* word, const char* pron, const char* pos, const char* ctype,
                                  const char* cform, JPCommonLabelMora* head, JPCommonLabelMora* tail,
                                  JPCommonLabelWord* prev);

// One Japanese word (`english` empty or null) or one English text, whose phones come from eng_parse.
void JPCommonLabel_push_word(const char* english, JPCommonLabel* label, const char* pron, const char* pos,
                             const char* ctype, const char* cform, int acc, int chain_flag);
// The same with the English phones taken from `parser`.
void JPCommonLabel_push_word_with(JPCommonEnglishParser parser, const char* english, JPCommonLabel* label,
                                  const char* pron, const char* pos, const char* ctype, const char* cform, int acc,
                                  int chain_flag);

// Writes `size` and `feature`: N + 2 labels for N phonemes, none when there is no phoneme.
void JPCommonLabel_make(JPCommonLabel* label);
int JPCommonLabel_get_size(const JPCommonLabel* label);
// The labels, or null when there are none.
const std::string* JPCommonLabel_get_feature(const JPCommonLabel* label);

void JPCommonLabel_fprint(const JPCommonLabel* label, FILE* fp);
void JPCommonLabel_print(const JPCommonLabel* label);
