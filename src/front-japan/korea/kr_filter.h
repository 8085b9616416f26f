// The Korean front end's input filter and line-break handling.
#pragma once

#include <string>
#include <string_view>

// Sets out to text with every character removed except ASCII (controls and blanks included) and the
// code points U+AC00 to U+D7FF; a kept character keeps its own bytes, and a full-width ASCII form
// (U+FF01 to U+FF5E: digits, letters, ％ ， ．) becomes its ASCII character, so that "１５％" reads as
// "15%" does. Only well-formed UTF-8 counts: a byte that starts no well-formed sequence (a stray
// continuation byte, a lead byte followed by ASCII or cut short by the end of the text, an overlong
// form) is dropped alone and the bytes after it are looked at again.
void filter_korean(std::string text, std::string& out);

namespace Krfront {

// Every "\n", then every "\r", replaced by ". ": each line break ends a sentence for the analyser.
std::string sentence_breaks(std::string_view filtered);

}  // namespace Krfront
