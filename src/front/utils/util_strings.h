// Trimming and splitting of narrow (UTF-8) strings.
#pragma once

#include <string>
#include <vector>

namespace util {

// Removes leading space, TAB and LF and trailing space, TAB, LF and CR, in place (a leading CR stays).
void strip(std::string& s);

// Remove trailing, respectively leading, C-locale white space (space, TAB, LF, VT, FF, CR).
std::string& trim_right(std::string& s);
std::string& trim_left(std::string& s);
// trim_right, then trim_left.
std::string& tiny_trim(std::string& s);

// Clears out and appends the pieces of text between occurrences of sep. A leading separator gives an
// empty first piece and adjacent separators an empty piece between them; a trailing separator gives no
// empty last piece. With an empty sep, runs of spaces and TABs separate the pieces and no piece is
// empty.
void split(std::vector<std::string>& out, const std::string& text, const std::string& sep);

}  // namespace util
