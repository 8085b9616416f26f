// A reader of Sino-Korean numerals, written from the rules of the language (not from the library): the
// value of a reading, or -1 when the text is no well-formed numeral. A unit without a digit before it
// counts 1; 만 groups 10^4, 억 10^8 and 조 10^12, and 만 may stand before 억 (만억 = 10^12).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krgru_test {

inline std::int64_t read_sino(std::string_view text) {
  static const std::string_view digits[] = {"공", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"};
  std::int64_t total = 0, section = 0, small = 0;
  std::int64_t big_limit = INT64_MAX;  // the next big unit must be below the last one
  std::int64_t man_limit = INT64_MAX;  // 만 once per section
  std::int64_t small_limit = INT64_MAX;
  int digit = -1;
  if (text.empty() || text.size() % 3) return -1;
  for (std::size_t at = 0; at < text.size(); at += 3) {
    const std::string_view s = text.substr(at, 3);
    int d = -1;
    for (int k = 0; k < 10; ++k)
      if (s == digits[k]) d = k;
    if (d >= 0) {
      if (digit >= 0) return -1;  // two digits in a row
      digit = d;
      continue;
    }
    std::int64_t unit = 0;
    if (s == "십") unit = 10;
    if (s == "백") unit = 100;
    if (s == "천") unit = 1000;
    if (s == "만") unit = 10000;
    if (s == "억") unit = 100000000;
    if (s == "조") unit = 1000000000000;
    if (!unit || digit == 0) return -1;
    if (unit < 10000) {
      if (unit >= small_limit) return -1;
      small += (digit < 0 ? 1 : digit) * unit;
      small_limit = unit;
    } else if (unit == 10000) {
      if (man_limit <= unit) return -1;
      const std::int64_t v = small + (digit < 0 ? 0 : digit);
      section += (v ? v : 1) * unit;
      small = 0;
      small_limit = INT64_MAX;
      man_limit = unit;
    } else {
      if (unit >= big_limit) return -1;
      const std::int64_t v = section + small + (digit < 0 ? 0 : digit);
      total += (v ? v : 1) * unit;
      section = small = 0;
      small_limit = man_limit = INT64_MAX;
      big_limit = unit;
    }
    digit = -1;
  }
  return total + section + small + (digit < 0 ? 0 : digit);
}

}  // namespace krgru_test
