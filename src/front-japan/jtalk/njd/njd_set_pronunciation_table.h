// The kana table of the pronunciation pass: key, pronunciation, mora count, searched in row order.
//
// Rows: 158 katakana keys read as themselves (one mora each), the same 158 keys in hiragana read as
// the katakana key, the full-width small letters ｚ..ａ and capitals Ｚ..Ａ with their names, then
// "ー". Every two-character key stands before its first character alone, so the first match in
// table order is the longest match. The first 158 rows are also the mora list of the later passes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace njd {

struct KanaRow {
  std::string_view key;
  std::string_view pron;
  int mora_size;
};

constexpr std::size_t kKatakanaRowCount = 158;
constexpr std::size_t kKanaRowCount = 369;

extern const std::array<KanaRow, kKanaRowCount> kKanaTable;

// The first row whose key begins `text`, or null.
const KanaRow* find_kana_prefix(std::string_view text);

}  // namespace njd
