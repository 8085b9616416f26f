#include "front-japan/jtalk/text_filter.h"

#include "front/utils/tiny_utf8.h"

namespace jtalk {

namespace {

// Usual forms of U+FFE0 to U+FFEE, in code order; U+FFE7 is unassigned.
constexpr std::string_view kSignForms[] = {"¢", "£", "¬", "¯", "¦", "¥", "₩", "",
                                           "│", "←", "↑", "→", "↓", "■", "○"};

bool kept_as_is(int code) {
  return (code >= 0 && code < 0x80) || (code >= 0x800 && code <= 0x9FA5) || (code >= 0xFF61 && code <= 0xFF9F);
}

}  // namespace

void filter(std::string_view in, std::string& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t length = static_cast<std::size_t>(tiny_utf8::tiny_utf8_char_len(in[pos]));
    if (length > in.size() - pos) break;  // cut short by the end: nothing more to read
    const int code = tiny_utf8::tiny_utf8_unicode(in.data() + pos);
    if (kept_as_is(code)) {
      out.append(in, pos, length);
    } else if (code >= 0xFF01 && code <= 0xFF5E) {
      out += static_cast<char>(code - 0xFEE0);
    } else if (code >= 0xFFE0 && code <= 0xFFEE) {
      out += kSignForms[code - 0xFFE0];
    }
    pos += length;
  }
}

}  // namespace jtalk
