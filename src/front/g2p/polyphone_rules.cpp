#include "front/g2p/polyphone_rules.h"

#include <vector>

#include "front/g2p/polyphone_rule_parser.h"
#include "front/tn/engine/cmn/str.h"

namespace vyn::tts::Putonghua::NPolyphone {

bool CPolyphoneRules::initialize(std::wistream& input, const std::vector<std::string>& inventory) {
    clear();
    CPolyphoneRuleParser parser;
    parser.parseFile(input, charRules_, wordRules_, inventory);
    return true;
}

namespace {

// Decodes text into out (room for text.size() characters) when all of it is well-formed UTF-8
// (shortest forms, no surrogates, nothing past U+10FFFF): the number of characters, or -1 for text
// that is not, which the converter then reads as far as it goes.
long decodeWellFormed(std::string_view text, wchar_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    wchar_t* o = out;
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            *o++ = static_cast<wchar_t>(b);
            ++p;
            continue;
        }
        const auto trail = [&](ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xbf) {
            return end - p > i && p[i] >= lo && p[i] <= hi;
        };
        char32_t c;
        if (b >= 0xc2 && b <= 0xdf && trail(1)) {
            c = (b & 0x1fu) << 6 | (p[1] & 0x3fu);
            p += 2;
        } else if (b >= 0xe0 && b <= 0xef && trail(1, b == 0xe0 ? 0xa0 : 0x80, b == 0xed ? 0x9f : 0xbf) && trail(2)) {
            c = (b & 0x0fu) << 12 | (p[1] & 0x3fu) << 6 | (p[2] & 0x3fu);
            p += 3;
        } else if (b >= 0xf0 && b <= 0xf4 && trail(1, b == 0xf0 ? 0x90 : 0x80, b == 0xf4 ? 0x8f : 0xbf) && trail(2) &&
                   trail(3)) {
            c = (b & 0x07u) << 18 | (p[1] & 0x3fu) << 12 | (p[2] & 0x3fu) << 6 | (p[3] & 0x3fu);
            p += 4;
        } else {
            return -1;
        }
        *o++ = static_cast<wchar_t>(c);
    }
    return o - out;
}

}  // namespace

bool CPolyphoneRules::initialize(std::string_view text, const std::vector<std::string>& inventory) {
    clear();
    // Read as vyn::str::mbstowcs reads a string (up to the first sequence that is not UTF-8, a
    // leading byte-order mark dropped, up to the first NUL), into one buffer parsed in place;
    // well-formed text is decoded here, without a converter.
    std::vector<wchar_t> wide(text.size() + 1);
    long n = decodeWellFormed(text, wide.data());
    if (n < 0) {
        const size_t got = text.empty() ? 0
                                        : vyn::str::mbstowcs(text.data(), text.size(), wide.data(), text.size() + 1,
                                                             vyn::str::eUTF8);
        n = got > text.size() + 1 ? 0 : static_cast<long>(got);
    } else if (n > 0 && (wide[0] == 0xFEFF || wide[0] == 0xFFFE)) {
        wide.erase(wide.begin());  // as the converter's caller drops it
        --n;
    }
    std::wstring_view view(wide.data(), static_cast<size_t>(n));
    view = view.substr(0, view.find(L'\0'));
    CPolyphoneRuleParser parser;
    parser.parseText(view, charRules_, wordRules_, inventory);
    return true;
}

bool CPolyphoneRules::clear() {
    charRules_.clear();
    wordRules_.clear();
    return true;
}

size_t CPolyphoneRules::ruleCount() const {
    size_t n = 0;
    for (const auto& e : charRules_) n += e.second.size();
    for (const auto& e : wordRules_) n += e.second.size();
    return n;
}

}  // namespace vyn::tts::Putonghua::NPolyphone
