// Helpers over the per-character SSML records: the length check the Mandarin stages run before they
// walk text and records side by side, rebuilding markup from records, and joining fragments' records.
#pragma once

#include <string>
#include <vector>

#include "front/utils/core_types.h"
#include "front/utils/ssml_info.h"

// True when text has exactly one character per record; otherwise prints a progress line with the
// text's character count and returns false.
bool check_length(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, const std::wstring& text);
// The same for UTF-8 text.
bool check_length(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, const std::string& text);

// Appends text with the markup the records describe (records[pos] belongs to the text's first
// character) and advances pos by the text's length. False, with out and pos unchanged, when the
// records do not cover the text.
bool concat_ssml_info(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, int& pos,
                      const std::wstring& text, std::wstring& out);
// UTF-8 form: on success out is replaced by the rebuilt markup.
bool concat_ssml_info(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, int& pos,
                      const std::string& text, std::string& out);

// Rebuilds the markup from the first record on and prints it as a progress line.
bool print_concat_ssml_info(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, const std::wstring& text);
bool print_concat_ssml_info(const std::vector<vyn::tts::Putonghua::SSMLInfo>& records, const std::string& text);

// Appends every fragment's records, in fragment order.
bool integrate_ssml(const std::vector<core_type::fragment>& fragments,
                    std::vector<vyn::tts::Putonghua::SSMLInfo>& records);
