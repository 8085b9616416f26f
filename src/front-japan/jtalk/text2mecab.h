// The analyser's input text: printable ASCII to its full-width form (with seven exceptions such as
// space to U+3000), half-width katakana to full-width (a kana and its sound mark to one voiced kana),
// control characters dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jtalk {

// Converts `in`. Control characters are dropped silently; a byte that starts no sequence is dropped with
// the warning "WARNING: text2mecab() in text2mecab: Wrong character." on standard error; a sequence cut
// short by the end of `in` is dropped.
std::string text2mecab(std::string_view in);

// The same into `out`, NUL-terminated; `out` holds 4 * (strlen(in) + 1) bytes, which is always enough.
void text2mecab(char* out, const char* in);

// One row of the conversion table: the first row whose source begins the remaining text wins.
struct ConversionRow {
  std::string source;
  std::string target;
};
// The 184 rows in table order.
const std::vector<ConversionRow>& text2mecab_rows();

}  // namespace jtalk
