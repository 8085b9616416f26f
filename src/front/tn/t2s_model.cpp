/*
 * Loads a character trie from a binary block and uses it to rewrite UTF-8 text one character at a
 * time. A trie value is an index into the built-in replacement list, and the optional dictionary
 * decides which ideographs may stay.
 */
#include "front/tn/t2s_model.h"

#include <algorithm>

#include "front/utils/tiny_utf8.h"

namespace t2s {

namespace {

const char* const kReplacements[] = {
#include "front/tn/t2s_replacements.inc"
};

// Covers only the basic CJK block; ideographs of the extension blocks pass through t2s without the
// dictionary test.
bool isIdeograph(int cp) { return cp >= 0x4E00 && cp <= 0x9FFF; }

}  // namespace

const std::vector<std::string>& t2s_model::table() {
    static const std::vector<std::string> list(std::begin(kReplacements), std::end(kReplacements));
    return list;
}

t2s_model::t2s_model(tts::Cursor& cursor) {
    const uint32_t L = cursor.u32();
    tts::Cursor block = cursor.sub(L);
    const uint32_t N = block.u32();
    // block.ok() is tested before L - 4 is computed: once N has been read, L is at least 4 and the
    // unsigned subtraction cannot wrap.
    if (!cursor.ok() || !block.ok() || N % 8 != 0 || N > L - 4 || !trie_.loadUnits(block, N)) {
        trie_.clear();
        cursor.fail();
        return;
    }
    if (trie_.maxValue() >= static_cast<int64_t>(table().size())) {
        trie_.clear();
        cursor.fail();
        return;
    }
    loaded_ = true;
}

bool t2s_model::knows(std::string_view s) const {
    return dictionary_ == nullptr || dictionary_->exactMatchSearch(s) >= 0;
}

std::string t2s_model::t2s(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    const std::vector<std::string>& list = table();
    for (size_t o = 0; o < text.size();) {
        const size_t want = static_cast<size_t>(tiny_utf8::tiny_utf8_char_len(text[o]));
        const size_t n = std::min(want, text.size() - o);
        const std::string_view ch(text.data() + o, n);
        // A sequence cut off by the end of the text is no ideograph: it passes like other non-CJK bytes.
        const int cp = n < want ? -1 : tiny_utf8::tiny_utf8_unicode(text.c_str() + o);
        const int k = trie_.exactMatchSearch(ch);
        if (k >= 0 && static_cast<size_t>(k) < list.size()) {
            const std::string& r = list[static_cast<size_t>(k)];
            // The dictionary test binds only source ideographs, so a full-width letter is replaced
            // even when the dictionary lacks its ASCII form.
            if (knows(r) || !isIdeograph(cp)) out += r;
        } else if (!isIdeograph(cp) || knows(ch)) {
            out += ch;
        }
        o += n;
    }
    return out;
}

}  // namespace t2s
