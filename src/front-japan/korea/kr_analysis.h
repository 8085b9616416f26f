// Reading the analyser's output into morpheme lists, and marking where written words end.
//
// The analysis text holds one line per morpheme, "surface TAB feature", then "EOS".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Krfront {

// Appends the surface (the bytes before the first tab; the whole line without one) and the tag of
// every line before the first "EOS" line; bytes after the last newline are not read, nor anything from
// a NUL byte on. The tag is the run of capitals A-Z that begins the line's second blank-separated field
// (the feature); when there is none the previous line's tag is repeated (an empty tag on the first).
void read_analysis(std::string_view analysis, std::vector<std::string>& surfaces, std::vector<std::string>& tags);

// Appends a blank to surface i-1 (i from 1) when "surface i-1, blank, surface i" occurs anywhere in
// text, testing every pair with the surfaces as given. The text is indexed once for all pairs.
void mark_word_ends(std::string_view text, std::vector<std::string>& surfaces);

}  // namespace Krfront
