// Lexicons read from a container (optional "v0.1.0" tag and letter table, letter-to-sound phones,
// letter index and nodes, lexicon phones, both code tables, the entry table).
//
// The readers check every count against the bytes that remain and every table index against the table
// it names, and check the entry table's layout, so that lookups on the result never read outside what
// was read; a container that fails any check gives null.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/cursor.h"
#include "front-english/cst_lexical_insertion.h"
#include "front-english/cst_lexicon.h"

namespace {

char kEmptySlot[] = "";

struct LexiconDeleter {
    void operator()(cst_lexicon* l) const { delete_lexicon(l); }
};
using LexiconPtr = std::unique_ptr<cst_lexicon, LexiconDeleter>;

// Reads one length-prefixed string into a new zero-filled block; null when the cursor fails.
char* readString(tts::Cursor& c) {
    const uint8_t n = c.u8();
    const std::string_view bytes = c.bytes(n);
    if (!c.ok()) return nullptr;
    char* s = static_cast<char*>(cst_safe_alloc(n + 1));
    std::memcpy(s, bytes.data(), n);
    return s;
}

// count strings into a table of `slots` zero-filled pointers (strings from slot `first`).
char** readStrings(tts::Cursor& c, int count, int slots, int first) {
    char** table = static_cast<char**>(cst_safe_alloc(static_cast<int32_t>(sizeof(char*) * slots)));
    for (int i = 0; i < count; ++i) {
        table[first + i] = readString(c);
        if (!c.ok()) break;
    }
    return table;
}

bool validEntryTable(const cst_lexicon* l) {
    const uint8_t* d = l->data;
    const int n = l->num_bytes;
    if (n < 1 || d[0] != 0) return false;
    int entries = 0;
    for (int pos = 1; pos < n;) {
        int phones = 0;
        for (; pos < n && d[pos] != 255; ++pos, ++phones)
            if (d[pos] == 0 || d[pos] > l->num_phones_huff - 1) return false;
        if (pos >= n || phones == 0) return false;
        ++pos;  // the 255
        int keyBytes = 0;
        for (; pos < n && d[pos] != 0; ++pos, ++keyBytes)
            if (d[pos] == 255 || d[pos] > l->num_entries_huff) return false;
        if (pos >= n || keyBytes == 0) return false;
        ++pos;  // the 0
        ++entries;
    }
    return entries == l->num_entries;
}

}  // namespace

cst_lexicon* new_lexicon() { return static_cast<cst_lexicon*>(cst_safe_alloc(sizeof(cst_lexicon))); }

void delete_lexicon(cst_lexicon* l) {
    if (!l) return;
    if (const cst_lts_rules* r = l->lts_rules) {
        cst_free(const_cast<uint16_t*>(r->letter_index));
        cst_free(const_cast<uint8_t*>(r->model));
        char** phones = const_cast<char**>(r->phone_table);
        if (phones)
            for (int i = 0; i < r->num_lts_phones; ++i) cst_free(phones[i]);
        cst_free(phones);
        char** letters = const_cast<char**>(r->letter_table);
        if (letters)
            for (int i = 0; i < r->num_letters; ++i) cst_free(letters[i]);
        cst_free(letters);
        cst_free(const_cast<cst_lts_rules*>(r));
    }
    cst_free(const_cast<uint8_t*>(l->data));
    char** phones = const_cast<char**>(l->phone_table);
    if (phones)
        for (int i = 0; i < l->num_phones; ++i) cst_free(phones[i]);
    cst_free(phones);
    char** ph = const_cast<char**>(l->phones_huff_table);
    if (ph)
        for (int i = 0; i < l->num_phones_huff; ++i) cst_free(ph[i]);
    cst_free(ph);
    char** eh = const_cast<char**>(l->entries_huff_table);
    if (eh)
        for (int i = 1; i <= l->num_entries_huff; ++i) cst_free(eh[i]);
    cst_free(eh);
    cst_free(l);
}

cst_lexicon* cmulex_init_frombuf(const uint8_t* buf, size_t size) {
    if (!buf) return nullptr;
    tts::Cursor c(buf, size);
    LexiconPtr lex(new_lexicon());
    cst_lts_rules* lts = static_cast<cst_lts_rules*>(cst_safe_alloc(sizeof(cst_lts_rules)));
    lex->lts_rules = lts;

    // 1-3: the optional tag and the letter table.
    if (size >= 6 && std::memcmp(buf, "v0.1.0", 6) == 0) {
        c.skip(6);
        std::memcpy(lex->version, "v0.1.0", 7);
        const int letters = c.u8();
        lts->letter_table = readStrings(c, letters, letters > 0 ? letters : 1, 0);
        lts->num_letters = letters;
    }
    // 4-5: letter-to-sound phone names.
    const int ltsPhones = c.u8();
    lts->phone_table = readStrings(c, ltsPhones, ltsPhones > 0 ? ltsPhones : 1, 0);
    lts->num_lts_phones = static_cast<uint8_t>(ltsPhones);
    lts->phone_table_size = ltsPhones;
    // 6-9: letter index and rule nodes.
    const int indexCount = c.u8();
    if (!c.need(2u * indexCount)) return nullptr;
    uint16_t* index = static_cast<uint16_t*>(cst_safe_alloc(2 * (indexCount > 0 ? indexCount : 1)));
    lts->letter_index = index;
    for (int i = 0; i < indexCount; ++i) index[i] = c.u16();
    lts->num_letter_index = indexCount;
    const int nodes = c.u16();
    if (!c.need(6u * nodes)) return nullptr;
    uint8_t* model = static_cast<uint8_t*>(cst_safe_alloc(6 * (nodes > 0 ? nodes : 1)));
    c.readBytes(model, 6u * nodes);
    lts->model = model;
    lts->num_nodes = nodes;
    // 10-11: lexicon phone names.
    const int lexPhones = c.u8();
    lex->phone_table = readStrings(c, lexPhones, lexPhones > 0 ? lexPhones : 1, 0);
    lex->num_phones = static_cast<uint8_t>(lexPhones);
    lex->phone_table_size = lexPhones;
    // 12-13: phone codes, slots 1..H.
    const int phoneCodes = c.u8();
    if (phoneCodes > 254) return nullptr;
    lex->phones_huff_table = readStrings(c, phoneCodes, phoneCodes + 1, 1);
    lex->num_phones_huff = static_cast<uint8_t>(phoneCodes + 1);
    // 14-15: key codes, slots 1..E, then an empty slot and a null one.
    const int keyCodes = c.u8();
    if (keyCodes > 254) return nullptr;
    char** keys = readStrings(c, keyCodes, keyCodes + 3, 1);
    keys[keyCodes + 1] = kEmptySlot;
    lex->entries_huff_table = keys;
    lex->num_entries_huff = static_cast<uint8_t>(keyCodes);
    // 16-18: the entry table.
    const int32_t numBytes = c.i32();
    const int32_t numEntries = c.i32();
    if (!c.ok() || numBytes < 1 || numEntries < 0 || !c.need(static_cast<size_t>(numBytes))) return nullptr;
    uint8_t* data = static_cast<uint8_t*>(cst_safe_alloc(numBytes));
    c.readBytes(data, static_cast<size_t>(numBytes));
    lex->data = data;
    lex->num_bytes = numBytes;
    lex->num_entries = numEntries;
    if (!c.ok()) return nullptr;

    // Every table index the lookups will follow stays inside its table.
    for (int i = 0; i < indexCount; ++i)
        if (index[i] >= nodes) return nullptr;
    for (int n = 0; n < nodes; ++n) {
        const uint8_t* nd = model + 6 * n;
        if (nd[0] == 255) {
            if (nd[1] >= ltsPhones) return nullptr;
        } else if ((nd[2] | (nd[3] << 8)) >= nodes || (nd[4] | (nd[5] << 8)) >= nodes) {
            return nullptr;
        }
    }
    for (int i = 1; i <= phoneCodes; ++i)
        for (const char* p = lex->phones_huff_table[i]; *p; ++p)
            if (static_cast<uint8_t>(*p) >= lexPhones) return nullptr;
    if (!validEntryTable(lex.get())) return nullptr;

    lts->name = "cmu";
    lts->window_size = 4;
    lts->extra_features = 1;
    lex->name = "cmu";
    lex->syl_boundary = cmu_syl_boundary_mo;
    lex->postlex = cmu_postlex;
    lex->added_entries = cmu_lex_added_entries;
    return lex.release();
}

cst_lexicon* cmulex_init_fromfile(const char* path) {
    if (!path) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || bytes.empty()) return nullptr;
    return cmulex_init_frombuf(bytes.data(), bytes.size());
}
