#include "front-japan/korea/kr_number.h"

#include <algorithm>

#include "front-japan/korea/kr_written_number.h"
#include "front-japan/korea/kroman.h"

namespace Krfront {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

void put_digit(char c, std::string& dst) { dst += KORNUM[static_cast<std::size_t>(c - '0')]; }

// "1,234,567": one to three digits, then groups of a comma and three digits (at least one group).
bool grouped_digits(std::string_view s) {
  const std::size_t first = s.find(',');
  if (first == std::string_view::npos || first == 0 || first > 3) return false;
  if (!all_digits(s.substr(0, first))) return false;
  std::size_t at = first;
  while (at < s.size()) {
    if (s[at] != ',' || at + 4 > s.size() || !all_digits(s.substr(at + 1, 3))) return false;
    at += 4;
  }
  return true;
}

// A mark that ends a morpheme with a pause: it gives its last token a ",".
bool is_pause_mark(char c) { return c == ',' || c == '.' || c == '?' || c == '!' || c == ';'; }

std::string_view without_word_end(std::string_view s) {
  if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string without_commas(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s)
    if (c != ',') out += c;
  return out;
}

}  // namespace

void i2p(std::string_view digits, std::string& dst) {
  if (!all_digits(digits)) return;
  const std::size_t n = digits.size();
  if (digits[0] == '0' || n == 1 || n >= 14) {
    p2p(digits, dst);
    return;
  }
  // The flag is set at the start of a four-digit group (and after 억) and cleared by a non-zero digit
  // above the units of the 만 and 억 groups; leading zeros of a group are skipped while it is set.
  bool group_start = true;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = digits[i] - '0';
    const std::size_t r = n - i;
    if (group_start && d == 0) continue;
    // A 1 before a unit is silent, except before 만 or 억 when a higher digit of the same group is not 0
    // (then the flag is clear): 110000 reads 십일만, not 십만.
    const bool silent_one = d == 1 && r != 1 && !((r == 5 || r == 9) && !group_start);
    if (d != 0 && !silent_one) put_digit(digits[i], dst);
    if (r == 9) {
      dst += KORNUM[14];
      group_start = true;
    } else if (r >= 10) {
      if (d != 0) {
        dst += KORNUM[r];
        group_start = false;
      }
    } else if (r >= 6) {
      if (d != 0) {
        dst += KORNUM[r + 4];
        group_start = false;
      }
    } else if (r >= 2) {
      dst += KORNUM[r + 8];
      group_start = true;
    }
  }
}

void p2p(std::string_view digits, std::string& dst) {
  for (const char c : digits)
    if (is_digit(c)) put_digit(c, dst);
}

void f2p(std::string_view integer_digits, std::string_view fraction_digits, std::string& dst) {
  i2p(integer_digits, dst);
  dst += KORNUM_POINT;
  p2p(fraction_digits, dst);
}

void read_number(std::string_view surface, std::string& dst) {
  if (all_digits(surface)) {
    i2p(surface, dst);
    return;
  }
  const std::size_t point = surface.find('.');
  const bool one_point = point != std::string_view::npos && surface.find('.', point + 1) == std::string_view::npos;
  const std::string_view integer = one_point ? surface.substr(0, point) : surface;
  const std::string_view fraction = one_point ? surface.substr(point + 1) : std::string_view{};
  const bool integer_ok = all_digits(integer) || grouped_digits(integer);
  if (integer_ok && (!one_point || all_digits(fraction))) {
    const std::string plain = without_commas(integer);
    if (one_point)
      f2p(plain, fraction, dst);
    else
      i2p(plain, dst);
    return;
  }
  p2p(surface, dst);
}

void split_utf8_syllables(std::string_view text, const std::string& tag, std::vector<std::string>& tokens,
                          std::vector<std::string>& tags) {
  for (std::size_t at = 0; at + 3 <= text.size(); at += 3) {
    tokens.emplace_back(text.substr(at, 3));
    tags.push_back(tag);
  }
}

void convert_korean_numbers(const std::vector<std::string>& surfaces, const std::vector<std::string>& tags,
                            std::vector<std::string>& tokens, std::vector<std::string>& token_tags) {
  static const std::string kNoTag;
  static const std::string kPercentTag = "NNG";  // the tag of 퍼센트 written out
  std::string work, joined;
  bool number_before = false;
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const std::string& t = i < tags.size() ? tags[i] : kNoTag;
    const std::size_t parts = t == "SN" ? written_number(surfaces, tags, i, joined) : 1;
    const std::string& w = parts > 1 ? joined : surfaces[i];
    i += parts - 1;
    const bool after_number = number_before;
    number_before = false;
    work.clear();
    if (t == "SN") {
      read_number(without_word_end(w), work);
      split_utf8_syllables(work, t, tokens, token_tags);
      number_before = !work.empty();
    } else if (after_number && !w.empty() && w[0] == '%') {
      split_utf8_syllables(KORNUM_PERCENT, kPercentTag, tokens, token_tags);
      // The analyser keeps the marks after the sign in its morpheme ("%," "%)"); they count before
      // its word-end blank, so "15%, 20%" keeps its comma.
      const std::string_view marks = without_word_end(std::string_view(w).substr(1));
      if (!marks.empty() && is_pause_mark(marks.back()))
        tokens.back() += ",";
      else if (w.back() == ' ')
        tokens.back() += " ";
      continue;
    } else if (t == "SL") {
      tokens.push_back(w);
      token_tags.push_back(t);
      continue;
    } else if (t == "SC" || t == "SF") {
      if (!tokens.empty()) tokens.back() += t == "SC" ? "," : ".";
      continue;
    } else if (t == "SY") {
      if (!w.empty() && w[0] == '\'') continue;
      if (!tokens.empty()) tokens.back() += "?";
      continue;
    } else {
      append_hangul_syllables(w, work);
      if (work.empty()) continue;
      split_utf8_syllables(work, t, tokens, token_tags);
    }
    // Word-end check after a number or Hangul morpheme that gave a reading.
    if (work.empty() || w.empty() || tokens.size() < 2) continue;
    const char last = w.back();
    if (last == ' ')
      tokens.back() += " ";
    else if (is_pause_mark(last))
      tokens.back() += ",";
  }
}

}  // namespace Krfront
