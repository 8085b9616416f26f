// Character filter, validity test, alignment table operations and width folding.
#include "front/interface/input_filter.h"

#include <algorithm>
#include <cstdio>

#include "front/utils/tiny_utf8.h"

namespace front {
namespace {

// The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
bool isAsciiSpace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }
// Lies outside the CJK, letter and digit ranges, so a cut-off sequence fails all those tests.
constexpr unsigned kCutOff = 0xFFFD;

bool isAsciiLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A sign that the normalisation rules read with the number beside it, in the form the rules are
// written in: currency ("人民币...元" for ￥; ¥, £ and ¢ become ￥, ￡ and ￠), per mille, plus-minus,
// degrees, the arithmetic and comparison signs and the unit ligatures; 0 for any other character. Dropping it would read "5‰" or
// "25℃" as a bare number.
unsigned ruleSign(unsigned c) {
    switch (c) {
        case 0x00A2: return 0xFFE0;
        case 0x00A3: return 0xFFE1;
        case 0x00A5: return 0xFFE5;
        case 0x20AC:
        case 0xFFE0:
        case 0xFFE1:
        case 0xFFE5:
        case 0x2030:  // ‰
        case 0x00B1:  // ±
        case 0x00D7:  // ×
        case 0x00F7:  // ÷
        case 0x2248:  // ≈
        case 0x2260:  // ≠
        case 0x2264:  // ≤
        case 0x2265:  // ≥
        case 0x2103:  // ℃
        case 0x2109:  // ℉
        case 0x00B0:  // °
        case 0x339E:  // ㎞
        case 0x339D:  // ㎝
        case 0x339C:  // ㎜
        case 0x338F:  // ㎏
        case 0x338E:  // ㎎
        case 0x33A1:  // ㎡
        case 0x33C4:  // ㏄
        case 0x33D5: return c;  // ㏕
        default: return 0;
    }
}

// The value picks the byte count: 0xFFE5 is below 0x10000 and becomes the three bytes EF BF A5.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Gives 0 only at or past the end for a text the length function steps through, so walks must test
// i < text.size() before they step by it.
size_t char_len_at(std::string_view text, size_t i) {
    if (i >= text.size()) return 0;
    const size_t len = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[i]));
    return std::min(len, text.size() - i);
}

unsigned code_point_at(std::string_view text, size_t i) {
    const size_t len = char_len_at(text, i);
    if (len == 0) return 0;
    const auto b0 = static_cast<unsigned char>(text[i]);
    const size_t full = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[i]));
    if (full == 1) return b0;
    // A sequence cut off by the end of the text is no character of any class.
    if (len < full) return kCutOff;
    // Indexed by sequence length, to strip the length bits from the lead byte. For E4 BD A0 the
    // lead gives 4, the next byte makes 0x13D and the last 0x4F60, "你".
    static constexpr unsigned char kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
    unsigned cp = b0 & kLeadMask[full];
    for (size_t k = 1; k < full; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

// Makes one pass that keeps, replaces or drops each character and counts letters for the Mandarin
// decision. A kept or replaced character yields exactly one output character, so only dropped ones
// need their alignment entries removed.
std::string filter_chars(const std::string& text, int& flag, Alignment& alignment, const PunctTest& is_punc) {
    std::string out;
    // Returning here also keeps total from being 0 in the division below.
    if (text.empty()) return out;
    out.reserve(text.size());
    std::vector<size_t> dropped;
    size_t total = 0;
    size_t letters = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = char_len_at(text, i);
        const unsigned c = code_point_at(text, i);
        const std::string ch = text.substr(i, len);
        bool keep = false;
        if (is_cjk(c)) {
            keep = true;
            flag = 1;
        } else if (c >= 0x20 && c <= 0x7E) {
            keep = true;
            if (isAsciiLetter(c)) ++letters;
        } else if (is_fullwidth_letter(c)) {
            keep = true;
            ++letters;
        } else if (is_fullwidth_digit(c)) {
            keep = true;
        } else if (c == 0xFA08) {
            // The replacement is appended directly and keep stays false, or the original character
            // would follow it.
            out += "行";
        } else if (const unsigned sign = ruleSign(c); sign != 0) {
            appendUtf8(out, sign);
        } else if (is_punc && is_punc(ch)) {
            keep = true;
        } else {
            // total is the character's index in the input, which is also its index in a table
            // built and trimmed for this text.
            dropped.push_back(total);
        }
        if (keep) out += ch;
        ++total;
        i += len;
    }
    // Both limits must hold: "OK 123" has 2 letters in 6 characters and becomes Mandarin, while
    // "OK" alone has a share of 1.0 and does not. Dropped characters count in total.
    if (flag == 0 && static_cast<float>(letters) / static_cast<float>(total) < 0.5f && letters < 3) flag = 1;
    // Erases from the back, so the indexes still to come stay valid: with 1 and 3 dropped, erasing
    // 3 first leaves entry 1 in place.
    for (size_t k = dropped.size(); k-- > 0;) {
        if (dropped[k] < alignment.size()) alignment.erase(alignment.begin() + static_cast<long>(dropped[k]));
    }
    return out;
}

// One such character is enough. ASCII digits do not count, though full-width digits do, so "12" is
// nothing to say and "１２" is.
bool is_valid_sentence(std::string_view text) {
    for (size_t i = 0; i < text.size(); i += char_len_at(text, i)) {
        const unsigned c = code_point_at(text, i);
        if (is_cjk(c) || isAsciiLetter(c) || is_fullwidth_letter(c) || is_fullwidth_digit(c)) return true;
    }
    return false;
}

// Appends without clearing, so a caller that reuses a table must empty it first; otherwise the new
// entries would follow the old ones.
void init_alignment_info(Alignment& alignment, const std::string& text) {
    // Stepped like every other walk of the driver, so that the table and the walks agree on what a
    // character is even in malformed UTF-8.
    int index = 0;
    for (size_t i = 0; i < text.size(); i += char_len_at(text, i)) {
        alignment.emplace_back(static_cast<wchar_t>(code_point_at(text, i)), index++);
    }
}

void trim_alignment_info(Alignment& alignment, const std::string& before, const std::string& after) {
    if (before == after) return;
    // Trimming removes single-byte blanks only, so bytes and characters count alike here.
    size_t lead = 0;
    while (lead < before.size() && isAsciiSpace(static_cast<unsigned char>(before[lead]))) ++lead;
    // The trailing count stops where the leading one ended, so an all-blank text is not counted
    // twice. For "  a " lead is 2 and trail 1, leaving only the entry of "a".
    size_t trail = 0;
    if (lead < before.size()) {
        while (trail < before.size() - lead &&
               isAsciiSpace(static_cast<unsigned char>(before[before.size() - 1 - trail])))
            ++trail;
    }
    lead = std::min(lead, alignment.size());
    alignment.erase(alignment.begin(), alignment.begin() + static_cast<long>(lead));
    // Clamped after the front was erased, because the table may now be shorter than the trailing
    // count.
    trail = std::min(trail, alignment.size());
    alignment.erase(alignment.end() - static_cast<long>(trail), alignment.end());
}

void print_alignment_info(const Alignment& alignment) {
    std::string text = "alignment_info:\n";
    for (const auto& [ch, pos] : alignment) {
        text += '[' + std::to_string(pos) + "] ";
        appendUtf8(text, static_cast<unsigned>(ch));
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// Converts full-width text to ASCII. U+FF21 less 0xFEE0 is 0x41, "A"; a character with no ASCII
// counterpart vanishes, so the result may hold fewer characters than the input.
std::string half(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t len = char_len_at(text, i);
        // The second test rejects a four-byte sequence cut to three bytes by the end of the text.
        if (len == 3 && tiny_utf8::tiny_utf8_char_len(text[i]) == 3) {
            const unsigned c = code_point_at(text, i);
            if (c == 0x3000) {
                out += ' ';
            } else if (c >= 0xFF01 && c <= 0xFF5E) {
                out += static_cast<char>(c - 0xFEE0);
            }
        } else if (len == 1 && static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i];
        }
        i += len;
    }
    return out;
}

}  // namespace front
