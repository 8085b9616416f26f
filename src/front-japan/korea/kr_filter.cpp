/*
 * Reduces text to the characters the Korean front end reads, and turns line breaks into sentence
 * ends for the analyser.
 */
#include "front-japan/korea/kr_filter.h"

#include "front-japan/korea/kr_utf8.h"

void filter_korean(std::string text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const int len = Krfront::utf8_sequence(text, pos, &cp);
        if (len == 0) {
            ++pos;
            continue;
        }
        // Full-width forms sit 0xFEE0 above ASCII: U+FF11 less 0xFEE0 is 0x31, the digit 1.
        if (cp < 0x80 || (cp >= 0xAC00 && cp <= 0xD7FF))
            out.append(text, pos, static_cast<std::size_t>(len));
        else if (cp >= 0xFF01 && cp <= 0xFF5E)
            out += static_cast<char>(cp - 0xFEE0);
        pos += static_cast<std::size_t>(len);
    }
}

namespace Krfront {

std::string sentence_breaks(std::string_view filtered) {
    std::string out;
    out.reserve(filtered.size() + filtered.size() / 8);
    for (const char c : filtered) {
        // Each byte is replaced by itself, so "\r\n" gives ". . ".
        if (c == '\n' || c == '\r')
            out += ". ";
        else
            out += c;
    }
    return out;
}

}  // namespace Krfront
