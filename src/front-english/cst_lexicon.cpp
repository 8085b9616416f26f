/*
 * Finds a word's phones by trying sources in a fixed order: two built-in words, the lexicon's
 * added entries, its packed table, and last the letter-to-sound rules. A key is one part-of-speech
 * character, 0 for none, followed by the word. In the table an entry is its phones stored last
 * first, a 255 marker, then the key ended by 0, so the position after a marker identifies an entry
 * and is read forwards for the key and backwards for the phones. The list lex_lookup returns
 * belongs to the caller.
 */
#include "front-english/cst_lexicon.h"

#include <cstring>
#include <string>

namespace {

// Words answered before every table, with their phones in reverse speaking order.
const char kSpecialWords[4][20] = {"audio", "ow0 ih0 d ao1", "vynor", "r ao0 n ay1 v"};

constexpr size_t kKeyBuffer = 64;

// The decoded key of the entry at `pos` (at most 62 characters; pieces are never cut).
void decodeKey(const cst_lexicon* l, int pos, char out[kKeyBuffer]) {
    size_t len = 0;
    out[0] = '\0';
    for (int q = pos; q < l->num_bytes && l->data[q] != 0; ++q) {
        const uint8_t c = l->data[q];
        char single[2] = {static_cast<char>(c), '\0'};
        // Without a Huffman table a byte is the character itself.
        const char* piece = l->entries_huff_table ? l->entries_huff_table[c] : single;
        if (!piece) continue;
        const size_t n = std::strlen(piece);
        if (len + n >= kKeyBuffer - 1) break;
        std::memcpy(out + len, piece, n);
        len += n;
        out[len] = '\0';
    }
}

cst_val* prependString(cst_val* list, const char* s) {
    // Takes over list, which is freed if making the string or cell throws. That is why callers
    // pass list.release() and reset their holder with the result.
    cst_val_holder hold(list);
    cst_val_holder v(string_val(s));
    cst_val* cell = cons_val(v.get(), list);
    v.release();
    hold.release();
    return cell;
}

const char* phoneName(const cst_lexicon* l, int n) {
    return n < l->phone_table_size && l->phone_table[n] ? l->phone_table[n] : nullptr;
}

// The phones of the entry whose key starts at p, in speaking order.
cst_val* decodePhones(const cst_lexicon* l, int p) {
    cst_val_holder list(nullptr);
    // p - 1 holds the 255 marker, so reading starts at p - 2 and runs down to the 0 ending the
    // previous key. This meets the phones in speaking order; prepending turns them round and
    // val_reverse turns them back.
    for (int q = p - 2; q >= 0 && l->data[q] != 0; --q) {
        const uint8_t c = l->data[q];
        if (l->phones_huff_table) {
            const char* piece = l->phones_huff_table[c];
            // The cast below matters for codes above 127: a plain char may be negative and would
            // index before the phone table.
            for (const char* n = piece; n && *n; ++n)
                if (const char* name = phoneName(l, static_cast<uint8_t>(*n))) list.reset(prependString(list.release(), name));
        } else if (const char* name = phoneName(l, c)) {
            list.reset(prependString(list.release(), name));
        }
    }
    return val_reverse(list.release());
}

cst_val* listOf(const char* const* names) {
    cst_val_holder list(nullptr);
    for (; *names; ++names) list.reset(prependString(list.release(), *names));
    return val_reverse(list.release());
}

int previousEntry(const cst_lexicon* l, int w) {
    // Goes back to the nearest position after a marker, or to 0, which ends the caller's loop.
    --w;
    while (w > 0 && l->data[w - 1] != 255) --w;
    return w;
}

int nextEntry(const cst_lexicon* l, int w) {
    ++w;
    while (w < l->num_bytes && l->data[w - 1] != 255) ++w;
    return w;
}

}  // namespace

int lex_find_entry(const cst_lexicon* l, const char* key) {
    if (!l->data || l->num_bytes < 1) return -1;
    // Words are compared without the part-of-speech character, so the table must be sorted by word
    // in strcmp order.
    const char* target = key + 1;
    int start = 0;
    int end = l->num_bytes;
    char decoded[kKeyBuffer];
    while (start < end) {
        const int mid = (start + end) / 2;
        int p = start;
        if (mid > start) {
            if (l->data[mid - 1] == 255) {
                p = mid;
            } else {
                // mid may fall inside an entry, so the nearest marker is sought on both sides.
                // With start 0 and end 20, mid is 10 and k = 1 tries bytes 10 and 8. k stays below
                // mid - start, which keeps both reads within the range.
                for (int k = 1;; ++k) {
                    if (k == mid - start) {
                        p = start;
                        break;
                    }
                    if (l->data[mid + k - 1] == 255) {
                        p = mid + k;
                        break;
                    }
                    if (l->data[mid - k - 1] == 255) {
                        p = mid - k;
                        break;
                    }
                }
            }
        }
        // No marker can precede position 0, so landing there means the range holds no key.
        if (p == 0) return -1;
        decodeKey(l, p, decoded);
        const int cmp = decoded[0] ? std::strcmp(decoded + 1, target) : std::strcmp("", target);
        if (cmp == 0) {
            // Several entries of one word: prefer the one with the same part of speech.
            int match = p;
            for (int w = p; w > 0; w = previousEntry(l, w)) {
                decodeKey(l, w, decoded);
                if (!decoded[0] || std::strcmp(decoded + 1, target) != 0) break;
                if (std::strcmp(decoded, key) == 0) return w;
                // Remembers the word's earliest entry, the answer when no part of speech matches.
                match = w;
            }
            for (int w = p; w < l->num_bytes; w = nextEntry(l, w)) {
                decodeKey(l, w, decoded);
                if (!decoded[0] || std::strcmp(decoded + 1, target) != 0) break;
                if (std::strcmp(decoded, key) == 0) return w;
            }
            return match;
        }
        if (cmp < 0) {
            // Moves start to the next key; if none begins before end, the word is absent.
            start = p + 2;
            if (start >= end) return -1;
            while (l->data[start - 1] != 255) {
                ++start;
                if (start >= end) return -1;
            }
        } else {
            end = p;
        }
    }
    return -1;
}

cst_val* lex_lookup(const cst_lexicon* l, const char* word, const char* pos, const cst_features* feats) {
    for (int slot = 0; slot < 4; slot += 2) {
        if (std::strcmp(word, kSpecialWords[slot]) != 0) continue;
        char buf[20];
        // strtok writes into its input, hence the copy. Prepending puts the phones in order: audio
        // gives ao1 d ih0 ow0.
        std::memcpy(buf, kSpecialWords[slot + 1], sizeof buf);
        cst_val_holder list(nullptr);
        for (char* tok = std::strtok(buf, " "); tok; tok = std::strtok(nullptr, " "))
            list.reset(prependString(list.release(), tok));
        return list.release();
    }

    // The first character of pos is what counts: "read" with pos "vb" gives the key "vread".
    std::string key(1, pos && pos[0] ? pos[0] : '0');
    key += word;

    if (l->added_entries) {
        for (const char* const* const* e = l->added_entries; *e; ++e) {
            const char* k = (*e)[0];
            if (std::strcmp(k + 1, word) != 0) continue;
            // The first fitting entry wins. With no part of speech asked for, any entry of the
            // word fits; otherwise its own must match or be 0. The phones follow the key.
            if (key[0] == '0' || k[0] == key[0] || k[0] == '0') return listOf(*e + 1);
        }
    }

    const int p = lex_find_entry(l, key.c_str());
    // decodePhones starts at p - 2, so a smaller position has no phones to read.
    if (p >= 2) return decodePhones(l, p);

    if (l->lts_override) return l->lts_override(l, word, "", feats);
    if (l->lts_rules) {
        // version must be set whenever lts_rules is, as strcmp reads it to choose between the two
        // rule routines.
        if (std::strcmp(l->version, "v0.1.0") == 0) return lts_apply_new(word, "", l->lts_rules);
        return lts_apply(word, "", l->lts_rules);
    }
    return nullptr;
}

int in_lex(const cst_lexicon* l, const char* word, const char* pos) {
    std::string key(1, pos && pos[0] ? pos[0] : '0');
    key += word;
    // Built-in words and letter-to-sound rules do not count here. An added entry counts when its
    // part of speech matches or none was asked for; a table entry counts whatever its part of
    // speech.
    if (l->added_entries) {
        for (const char* const* const* e = l->added_entries; *e; ++e) {
            const char* k = (*e)[0];
            if (std::strcmp(k + 1, word) != 0) continue;
            if (key[0] == '0' || k[0] == key[0]) return 1;
        }
    }
    return lex_find_entry(l, key.c_str()) >= 0 ? 1 : 0;
}
