// The way into the English front end: the process-wide English voice, and English text (plain or with
// its per-byte SSML list) turned into one English phone-info record or full-context label per phone.
#pragma once
#include <string>

#include "front-english/cst_voice.h"

// Longest piece of text one analysis takes: longer texts are cut (at a blank where there is one) and
// analysed piece by piece, so that no analysis exceeds the word and token bounds.
constexpr int ENG_MAX_ANALYSIS_BYTES = 400;

cst_voice* getEngV();
cst_voice* InitEng();
cst_voice* initeng_new(const char* path);
int initEngFromBuf(const char* buffer);
int updateEngDict(const char* buffer, cst_voice* voice);
void FreeEng();

// The result is a malloc'ed array of *count strings followed by four null slots; every string is
// malloc'ed. Null when there is no text or no phone (then *count is 0).
char** Flite_HTS_Engine_synthesize(void* reserved, const char* text, int* count, int* token_words, int* token_count,
                                   char mode);
// Takes the list over (except for a null text, which leaves it to the caller).
char** flite_hts_engine_synthesize_ssml(void* reserved, const char* text, int* count, int* token_words,
                                        int* token_count, char mode, SSMLInfoStruct* list);

void get_text_analysis_reusult_eng_new(cst_utterance* utt, char** words_marked, char** words_tagged,
                                       char** tokens_spaced, char** tokens_marked);

// The plain form's token pass and blank collapsing (what the pipeline is given): a token with a
// lower-case letter or a digit loses its inner commas and full stops, except those of a number
// ("3.14", "1,234", ".5"); any other token is spelt out byte by byte, except a roman numeral of two
// letters or more ("VIII").
std::string eng_plain_token_pass(const std::string& text);
