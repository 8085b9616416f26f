/*
 * Turns a spelled word into a list of phone names, walking one decision tree per letter. Both
 * entry points reduce the word to one-byte symbols and pick a padding and a boundary symbol; the
 * shared walker frames the word with them and goes from the last letter to the first. Each leaf's
 * phones go on the front of the list, so the result reads in word order without being reversed.
 */
#include "front-english/cst_lts.h"

#include <cstring>
#include <string>
#include <vector>

#include "front-english/cmu_lex_data.h"
#include "front-english/cst_tokenstream.h"

// A leaf's value is an index into this table, so the order must match the rule data. Value 18,
// "w-ey1", gives two phones; the closing null is not among the 75 names.
const char* const cmu_lts_phone_table[76] = {
    "epsilon", "eh1", "aa1", "ey1", "aw1", "ax0", "ao1", "ay0", "aa0", "ey0", "ae1", "ih1", "aw0", "ow0", "ao0",
    "ow1", "eh0", "ih0", "w-ey1", "w-ax0", "y-ax0", "ae0", "ay1", "ah0", "ah1", "b", "ch", "k", "s", "t-s", "sh",
    "d", "t", "jh", "iy1", "iy0", "uw1", "y-uw1", "oy1", "y-uw0", "uw0", "oy0", "f", "g", "zh", "hh", "y", "l",
    "ax0-l", "m", "ax0-m", "m-ae1", "m-ax0", "ng", "n", "n-y", "uh1", "uh0", "w", "w-ah1", "er1", "p", "r", "er0",
    "z", "th", "dh", "y-er0", "y-uh1", "y-er1", "v", "k-s", "g-zh", "k-sh", "g-z", nullptr};

const cst_lts_rules* cmu_lts_rules() {
    // The null letter table sends both entry points down the "a" to "z" path, and an
    // extra_features of 1 means no byte of feats reaches a node. The walker checks phone numbers
    // against the final 75, not against the 0 in num_lts_phones.
    static const cst_lts_rules rules = {
        "cmu",
        cmu_lts_compiled.letter_index,
        cmu_lts_compiled.model,
        cmu_lts_phone_table,
        0,
        4,
        1,
        nullptr,
        0,
        cmu_lts_compiled.num_letter_index,
        cmu_lts_compiled.num_nodes,
        75,
    };
    return &rules;
}

namespace {

constexpr int kFeatureBuffer = 256;  // every feature byte 0..254 a node may ask about is inside it

uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Prepends the outputs of one leaf's phone name to the list.
cst_val* prependOutputs(cst_val* list, const char* phone) {
    if (std::strcmp(phone, "epsilon") == 0 || std::strcmp(phone, "_epsilon_") == 0) return list;
    cst_val_holder hold(list);
    // The part after the dash goes in first because each cons lands at the front: "w-ey1" before a
    // list (t) gives (ey1 t), then (w ey1 t). A holder lets go of its string only once a cell
    // holds it.
    if (const char* dash = std::strchr(phone, '-')) {
        const std::string first(phone, static_cast<size_t>(dash - phone));
        cst_val_holder second(string_val(dash + 1));
        hold.reset(cons_val(second.get(), hold.release()));
        second.release();
        cst_val_holder one(string_val(first.c_str()));
        hold.reset(cons_val(one.get(), hold.release()));
        one.release();
    } else {
        cst_val_holder one(string_val(phone));
        hold.reset(cons_val(one.get(), hold.release()));
        one.release();
    }
    return hold.release();
}

// Walks the padded symbols from the last to the first letter (stopping at a boundary symbol).
// alphabet: symbols are the bytes "a" to "z" (others produce nothing); otherwise letter numbers from 3.
cst_val* walkWord(const std::vector<uint8_t>& symbols, uint8_t padding, uint8_t boundary, bool alphabet,
                  const char* feats, const cst_lts_rules* r) {
    if (!r->model || r->num_nodes <= 0 || !r->letter_index) return nullptr;
    const int w = 4;  // every rule set has a window of four
    const size_t len = symbols.size();
    // With '0' as padding and '#' as boundary, "cat" becomes 000#cat#000 and a spare zero. At the
    // "a", features 0 to 3 are 0, 0, #, c and features 4 to 7 are t, #, 0, 0.
    std::vector<uint8_t> padded(2 * w + len + 1, 0);
    for (int i = 0; i < w - 1; ++i) padded[i] = padded[w + 1 + len + i] = padding;
    padded[w - 1] = boundary;
    padded[w + len] = boundary;
    for (size_t i = 0; i < len; ++i) padded[w + i] = symbols[i];

    uint8_t fval[kFeatureBuffer];
    cst_val_holder result(nullptr);
    // An empty word starts on the left boundary and gives null. A boundary symbol inside the word
    // also ends the walk, so the letters before it yield nothing.
    for (size_t pos = w - 1 + len; padded[pos] != boundary; --pos) {
        std::memset(fval, 0, sizeof fval);
        for (int i = 0; i < w; ++i) {
            fval[i] = padded[pos - w + i];
            fval[w + i] = padded[pos + 1 + i];
        }
        const size_t extra = r->extra_features > 1 ? static_cast<size_t>(r->extra_features - 1) : 0;
        for (size_t i = 0; feats && i < extra && feats[i] && 2 * w + i < sizeof fval - 1; ++i)
            fval[2 * w + i] = static_cast<uint8_t>(feats[i]);

        const uint8_t sym = padded[pos];
        int index;
        if (alphabet) {
            if (sym < 'a' || sym > 'z') continue;
            index = sym - 'a';
        } else {
            // Letter number 3 uses tree 0; numbers 0 to 2 come out negative and are dropped by the
            // range check below.
            index = sym - 3;
        }
        if (index < 0 || index >= r->num_letter_index) continue;
        int node = r->letter_index[index];
        bool ok = node < r->num_nodes;
        // A path without a loop visits no node twice, so a walk that takes more steps than there
        // are nodes is going in circles; the step count ends it.
        for (int steps = 0; ok && r->model[node * 6] != 255; ++steps) {
            const uint8_t* n = r->model + node * 6;
            node = fval[n[0]] == n[1] ? u16At(n + 2) : u16At(n + 4);
            ok = node < r->num_nodes && steps < r->num_nodes;
        }
        if (!ok) continue;  // a damaged tree: the letter produces nothing
        const int phone = r->model[node * 6 + 1];
        if (phone >= r->phone_table_size || !r->phone_table[phone]) continue;
        result.reset(prependOutputs(result.release(), r->phone_table[phone]));
        if (pos == 0) break;
    }
    return result.release();
}

}  // namespace

cst_val* lts_apply(const char* word, const char* feats, const cst_lts_rules* r) {
    const size_t len = std::strlen(word);
    std::vector<uint8_t> symbols(word, word + len);
    // With a letter table, the bytes of word are taken as letter numbers already, with 1 as
    // boundary and 2 as padding.
    if (r->letter_table) return walkWord(symbols, 2, 1, false, feats, r);
    return walkWord(symbols, '0', '#', true, feats, r);
}

cst_val* lts_apply_new(const char* word, const char* feats, const cst_lts_rules* r) {
    if (!r->letter_table) return lts_apply(word, feats, r);
    const int n = r->num_letters;
    auto firstStartingWith = [&](char c) {
        for (int i = 0; i < n; ++i)
            if (r->letter_table[i] && r->letter_table[i][0] == c) return i;
        return n;
    };
    // When no entry starts with the wanted character the search gives n, a number the matching
    // loop below never assigns to a letter.
    const uint8_t padding = static_cast<uint8_t>(n == 0 ? 0 : firstStartingWith('0'));
    const uint8_t boundary = static_cast<uint8_t>(n == 0 ? 0 : firstStartingWith('#'));
    // Letter numbers of the word's characters. Number 0 is reserved (it would end the string) and an
    // empty table entry would match without consuming anything, so neither is ever chosen.
    std::vector<uint8_t> symbols;
    const size_t len = std::strlen(word);
    for (size_t i = 0; i < len;) {
        size_t step = static_cast<size_t>(ts_utf8_sequence_length(word[i]));
        if (step > len - i) step = len - i;
        // The first match in table order wins, not the longest, so an entry that is a prefix of a
        // later one hides it. A character without a match is skipped whole.
        for (int k = 1; k < n; ++k) {
            const char* entry = r->letter_table[k];
            const size_t el = entry ? std::strlen(entry) : 0;
            if (el == 0 || el > len - i || std::strncmp(entry, word + i, el) != 0) continue;
            symbols.push_back(static_cast<uint8_t>(k));
            step = el;
            break;
        }
        i += step;
    }
    return walkWord(symbols, padding, boundary, false, feats, r);
}
