// English text preprocessing at the byte level, keeping the per-byte SSML list aligned with the text:
// full-width forms to ASCII, removal of non-ASCII characters, replace-all, blanks between capitals,
// case helpers, the sentence splitter and the two respelling entries.
#pragma once
#include <string>
#include <vector>

#include "front-english/ssml_info.h"

std::string half(const std::string& text);
std::string filter_noeng(const std::string& text, SSMLInfoStruct** list);
SSMLInfoStruct* align_length(const std::string& from, const std::string& to, int pos, SSMLInfoStruct* list);
void ReplaceStringInPlace(std::string& text, std::string from, std::string to, SSMLInfoStruct** list);
// True for an occurrence (at byte `at` of the text) that a replacement leaves as it is.
using KeepOccurrence = bool (*)(const std::string& text, size_t at);
// ReplaceStringInPlace, except that the occurrences for which `keep` holds stay (a null `keep` keeps none).
void ReplaceStringInPlaceExcept(std::string& text, const std::string& from, const std::string& to,
                                SSMLInfoStruct** list, KeepOccurrence keep);
std::string split_upper_letter(const std::string& text, SSMLInfoStruct* list);
std::string str2lower(const std::string& text);
bool is_upper_and_size_eq_2(const std::string& word);
std::string lower_letter(const std::string& text, SSMLInfoStruct* list);
void eng_pre_split_sentence(const std::string& text, SSMLInfoStruct* list, std::vector<std::string>& sentences,
                            std::vector<SSMLInfoStruct*>& lists);

// Respelling: the SSML form (mode 'c' or 'e' from the Mandarin driver) and the plain form.
void eng_preprocess_ssml(std::string& text, char mode, SSMLInfoStruct** list);
void eng_preprocess(std::string& text, char mode);
