// Cutting a normalised text into Mandarin and English fragments, and removing SSML markup.
#pragma once

#include <string>
#include <vector>

#include "front/interface/input_filter.h"
#include "front/utils/core_types.h"

namespace front {

using SSMLInfo = vyn::tts::Putonghua::SSMLInfo;

// 1 sentence end (。！；？…), 2 opening mark (＜［｛【《‘“＂＇（), 3 anything else.
int punc_type(unsigned code_point);

// Hands the buffer to a new fragment when it holds something to say, giving it the records of its
// characters (clamped to `records`); otherwise marks its characters' alignment entries as discarded
// (clamped to the table). Advances `emitted` by the buffer's characters and empties it.
bool add_fragment(std::string& buffer, bool english, int& emitted, const std::vector<SSMLInfo>& records,
                  std::vector<core_type::fragment>& fragments, Alignment& alignment);

// Plain text: fragments rebuilt from `text`. With lang 'e' or a clear Mandarin flag the whole text
// is one English fragment.
void get_fragments(const std::string& text, std::vector<core_type::fragment>& fragments, char lang, int flag,
                   const Alignment& alignment);
// SSML text with one record per character.
void get_fragments_ssml(const std::string& text, std::vector<core_type::fragment>& fragments,
                        const std::vector<SSMLInfo>& records, char lang, int flag, Alignment& alignment);

// True when the text parses as an SSML document whose traversal completes; sets `flag` when a
// character carries a say-as, prosody or action setting.
bool check_ssml_format(const std::string& text, int& flag);

// True when the text parses as one SSML document (a single root element), whatever its traversal
// makes of it.
bool is_ssml_document(const std::string& text);

// The text content of an SSML document; a text that does not parse comes back unchanged.
void delete_xml_new(const std::string& ssml, std::string& out);

// Number of "儿" in the text.
int exist_er(const std::string& text);

}  // namespace front
