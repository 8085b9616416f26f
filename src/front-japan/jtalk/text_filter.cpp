#include "front-japan/jtalk/text_filter.h"

#include "front/utils/tiny_utf8.h"

namespace jtalk {

void filter(std::string_view in, std::string& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t length = static_cast<std::size_t>(tiny_utf8::tiny_utf8_char_len(in[pos]));
    if (length > in.size() - pos) break;  // cut short by the end: nothing more to read
    const int code = tiny_utf8::tiny_utf8_unicode(in.data() + pos);
    if ((code >= 0 && code < 0x80) || (code >= 0x800 && code <= 0x9FA5)) out.append(in, pos, length);
    pos += length;
  }
}

}  // namespace jtalk
