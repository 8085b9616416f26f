// The shapes of the lines that both rule languages share, told apart by hand. Each test accepts
// exactly the lines that the regular expression beside it matches (read up to the line's first zero
// character, as a match reads it) and gives its groups as positions in the line.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace vyn::tts::Putonghua {

// The next line, up to a '\n' that is consumed but not kept, exactly as std::getline(in, line, L'\n')
// reads it (and leaving the stream in the same state); a stream over characters in memory
// (vyn::cmn::inputcharstream) is read in place.
bool readRuleLine(std::wistream& in, std::wstring& line);

// ^([^ \t]+)[ \t]+"(.+)"$ : a definition. Group 1 is [0, nameEnd), group 2 starts at textStart (and
// ends before the line's last character).
bool matchDefinitionLine(const std::wstring& line, size_t& nameEnd, size_t& textStart);
// ^"(.+)"$ : a definition's continuation.
bool matchContinuationLine(const std::wstring& line);
// ^([^ \t]+)[ \t]*{$ : a block's start. Group 1 is [0, nameEnd).
bool matchBlockStartLine(const std::wstring& line, size_t& nameEnd);
// ^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+)$ : three fields, which come back in order.
bool matchEntryLine(const std::wstring& line, std::wstring& first, std::wstring& second, std::wstring& third);

}  // namespace vyn::tts::Putonghua
