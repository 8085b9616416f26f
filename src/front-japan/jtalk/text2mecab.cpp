/*
 * Rewrites UTF-8 text into the full-width form the morphological analyser takes. A table of source
 * and target strings is built on first use. Printable ASCII indexes it directly, while half-width
 * kana search the rows after the ASCII block in order. Other complete multi-byte characters are
 * copied unchanged.
 */
#include "front-japan/jtalk/text2mecab.h"

#include <cstdio>
#include <cstring>

#include "front/utils/tiny_utf8.h"

namespace jtalk {

namespace {

// Encodes code points up to U+FFFF, at most three bytes; there is no four-byte branch. U+3000
// becomes E3 80 80.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Full-width counterparts of U+FF61 to U+FF9D.
constexpr char16_t kHalfKana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";

// Valid only for U+FF61 to U+FF9D, since the offset indexes the array unchecked.
char32_t full_kana(char32_t half) { return kHalfKana[half - 0xFF61]; }

// Row order carries meaning: the 95 ASCII rows come first in code order, and each kana with a
// sound mark stands before the plain kana, or the plain row would win and the mark would be lost.
std::vector<ConversionRow> make_rows() {
  std::vector<ConversionRow> rows;
  for (char32_t c = 0x20; c <= 0x7E; ++c) {
    // The usual full-width offset: "A" (0x41) becomes U+FF21. The cases below replace it.
    char32_t to = c + 0xFEE0;
    switch (c) {
      case U' ': to = 0x3000; break;
      case U'"': to = 0x201D; break;
      case U'\'': to = 0x2019; break;
      case U'-': to = 0x2212; break;
      case U'\\': to = 0xFFE5; break;
      case U'`': to = 0x2018; break;
      case U'~': to = 0x301C; break;
      default: break;
    }
    rows.push_back({utf8(c), utf8(to)});
  }
  // A half-width kana and its sound mark: the voiced kana follows its plain one in the code table
  // (semi-voiced two after), except ヴ.
  rows.push_back({utf8(0xFF73) + utf8(0xFF9E), utf8(0x30F4)});
  // The か, さ, た and は rows, which take the voiced mark. For U+FF76 the plain kana is カ (U+30AB),
  // and one more gives ガ (U+30AC).
  const char32_t voiced_ranges[][2] = {{0xFF76, 0xFF7A}, {0xFF7B, 0xFF7F}, {0xFF80, 0xFF84}, {0xFF8A, 0xFF8E}};
  for (const auto& range : voiced_ranges)
    for (char32_t c = range[0]; c <= range[1]; ++c)
      rows.push_back({utf8(c) + utf8(0xFF9E), utf8(full_kana(c) + 1)});
  for (char32_t c = 0xFF8A; c <= 0xFF8E; ++c) rows.push_back({utf8(c) + utf8(0xFF9F), utf8(full_kana(c) + 2)});
  for (char32_t c = 0xFF61; c <= 0xFF9D; ++c) rows.push_back({utf8(c), utf8(full_kana(c))});
  // A sound mark left without a matching kana before it has an empty target and so disappears.
  rows.push_back({utf8(0xFF9E), ""});
  rows.push_back({utf8(0xFF9F), ""});
  return rows;
}

}  // namespace

const std::vector<ConversionRow>& text2mecab_rows() {
  static const std::vector<ConversionRow> rows = make_rows();
  return rows;
}

std::string text2mecab(std::string_view in) {
  const std::vector<ConversionRow>& rows = text2mecab_rows();
  constexpr std::size_t kAsciiRows = 95;
  std::string out;
  // Three times the input always suffices: an ASCII byte grows to three bytes, and no other branch
  // writes more than it reads.
  out.reserve(in.size() * 3);
  std::size_t pos = 0;
  while (pos < in.size()) {
    const auto byte = static_cast<unsigned char>(in[pos]);
    if (byte >= 0x20 && byte <= 0x7E) {
      out += rows[byte - 0x20].target;
      ++pos;
      continue;
    }
    if (byte < 0x80) {  // control characters
      ++pos;
      continue;
    }
    const std::string_view rest = in.substr(pos);
    bool matched = false;
    // All table sources after the ASCII rows begin with 0xEF, so other characters skip the search.
    // Those led by 0xEF without a row fall through to the plain copy.
    if (byte == 0xEF) {
      for (std::size_t r = kAsciiRows; r < rows.size(); ++r) {
        if (rest.substr(0, rows[r].source.size()) == rows[r].source) {
          out += rows[r].target;
          pos += rows[r].source.size();
          matched = true;
          break;
        }
      }
    }
    if (matched) continue;
    const std::size_t length = static_cast<std::size_t>(tiny_utf8::tiny_utf8_char_len(in[pos]));
    if (length == 1) {
      std::fprintf(stderr, "WARNING: text2mecab() in text2mecab: Wrong character.\n");
      ++pos;
      continue;
    }
    if (length > rest.size()) break;  // cut short by the end
    out.append(rest.substr(0, length));
    pos += length;
  }
  return out;
}

void text2mecab(char* out, const char* in) {
  // The conversion finishes in its own string before anything is written to `out`. With n input
  // bytes the copy takes at most 3n + 1 bytes, terminator included.
  const std::string converted = text2mecab(std::string_view(in));
  std::memcpy(out, converted.c_str(), converted.size() + 1);
}

}  // namespace jtalk
