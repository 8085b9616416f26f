// Expansion of references to named patterns and of the escapes of the rule texts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vyn::tts::Putonghua {

// By name; looked up by views of the rule text as well as by strings.
using NamedPatterns = std::map<std::wstring, std::vector<std::wstring>, std::less<>>;

// Expands text up to its first double quote (the rest is dropped):
//   {NAME} gives pattern 0 of NAME, {NAME[k]} pattern k; a name that is not defined, or an index it
//   does not have, gives nothing; a reference that is not closed adds nothing;
//   \\ gives a backslash, \t a TAB, \x19 the character U+0019; any other backslash is copied and the
//   character after it is read normally.
std::wstring expandPatternReferences(std::wstring_view text, const NamedPatterns& definitions);

}  // namespace vyn::tts::Putonghua
