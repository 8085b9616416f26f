/*
 * Cuts a byte source into tokens with one byte of lookahead. Opening a stream fills the class
 * table and reads the first byte; after that the readers test lookahead, consume it through
 * private_ts_getc and stop at the first byte that does not fit. ts_get runs them in a fixed order:
 * whitespace, opening punctuation, body, and then closing punctuation cut back off the body. The
 * results sit in buffers owned by the stream and are overwritten by later calls.
 * val_readlist_string takes the same path with the punctuation sets empty.
 */
#include "front-english/cst_tokenstream.h"

#include <cstring>

#include "front-english/cst_string.h"

const char* const cst_ts_default_whitespacesymbols = " \t\n\r";
const char* const cst_ts_default_singlecharsymbols = "(){}[]";
const char* const cst_ts_default_prepunctuationsymbols = "\"'`({[";
const char* const cst_ts_default_postpunctuationsymbols = "\"'`.,:;!?(){}[]";

namespace {

// One bit per set, so a byte can belong to several: with the default sets '(' carries 4 + 8 + 16 =
// 28.
enum : uint8_t { kWhite = 2, kSingle = 4, kPre = 8, kPost = 16 };

bool hasClass(const cst_tokenstream* ts, int c, uint8_t cls) {
    // lookahead is sign-extended, so byte 0xC3 arrives as -61; the cast brings it back to index
    // 195.
    return (ts->class_table[static_cast<unsigned char>(c)] & cls) != 0;
}

// Appends one byte to a growable buffer (a fifth more room each time it is full).
void append(char*& buf, int32_t& cap, int32_t& len, char c) {
    // Room is needed for c and for the NUL. A 256-byte buffer is full at len 255 and grows to 256
    // + 51 = 307.
    if (len + 2 > cap) {
        int32_t ncap = cap + cap / 5;
        while (len + 2 > ncap) ncap += ncap / 5 + 1;
        // The old buffer is freed only after the copy, so an allocation that throws leaves the
        // stream's pointer valid.
        char* nb = cst_alloc(char, ncap);
        std::memcpy(nb, buf, static_cast<size_t>(len));
        cst_free(buf);
        buf = nb;
        cap = ncap;
    }
    buf[len++] = c;
    buf[len] = '\0';
}

void readRun(cst_tokenstream* ts, char*& buf, int32_t& cap, uint8_t cls) {
    int32_t len = 0;
    buf[0] = '\0';
    // A single-character symbol ends the run even if it is in cls: by default '(' is also opening
    // punctuation, yet it is left to become a token of its own.
    while (!ts_eof(ts) && hasClass(ts, ts->lookahead, cls) && !hasClass(ts, ts->lookahead, kSingle)) {
        append(buf, cap, len, static_cast<char>(ts->lookahead));
        private_ts_getc(ts);
    }
}

void readBody(cst_tokenstream* ts) {
    int32_t len = 0;
    ts->token[0] = '\0';
    while (!ts_eof(ts) && !hasClass(ts, ts->lookahead, kWhite) && !hasClass(ts, ts->lookahead, kSingle)) {
        append(ts->token, ts->token_cap, len, static_cast<char>(ts->lookahead));
        private_ts_getc(ts);
    }
}

// Scans back from the NUL. For "hi!!" t is 4 and p stops at 1, so n = 3 bytes move ("!!" and the
// NUL) and "hi" remains. The first byte is never moved: "..." becomes "." followed by "..", and a
// lone '(' stays the token.
void splitPostpunctuation(cst_tokenstream* ts) {
    const int32_t t = static_cast<int32_t>(std::strlen(ts->token));
    if (t == 0) return;
    int32_t p = t;
    while (p > 0 && (ts->token[p] == '\0' || hasClass(ts, ts->token[p], kPost))) --p;
    if (p == t) return;
    // token[p+1 .. t] (the postpunctuation and the NUL) move over.
    const int32_t n = t - p;
    if (n > ts->postpunctuation_cap) {
        cst_free(ts->postpunctuation);
        ts->postpunctuation = cst_alloc(char, n);
        ts->postpunctuation_cap = n;
    }
    std::memcpy(ts->postpunctuation, ts->token + p + 1, static_cast<size_t>(n));
    ts->token[p + 1] = '\0';
}

cst_tokenstream* newStream(const char* whitespace, const char* single, const char* pre, const char* post) {
    cst_tokenstream* ts = cst_alloc(cst_tokenstream, 1);
    try {
        // Has to come first, because the tests below read the symbol pointers it sets. An empty
        // punctuation set leaves its buffer null, which ts_get checks for.
        set_charclasses(ts, whitespace, single, pre, post);
        ts->whitespace_cap = 256;
        ts->whitespace = cst_alloc(char, 256);
        ts->token_cap = 256;
        ts->token = cst_alloc(char, 256);
        if (ts->prepunctuation_symbols[0]) {
            ts->prepunctuation_cap = 256;
            ts->prepunctuation = cst_alloc(char, 256);
        }
        if (ts->postpunctuation_symbols[0]) {
            ts->postpunctuation_cap = 256;
            ts->postpunctuation = cst_alloc(char, 256);
        }
    } catch (...) {
        delete_tokenstream(ts);
        throw;
    }
    return ts;
}

}  // namespace

// Null selects the default set, while an empty string switches the class off. The pointers are
// kept, not copied, and are read again while tokenizing, so the sets must outlive the stream.
void set_charclasses(cst_tokenstream* ts, const char* whitespace, const char* single, const char* pre,
                     const char* post) {
    ts->whitespace_symbols = whitespace ? whitespace : cst_ts_default_whitespacesymbols;
    ts->singlechar_symbols = single ? single : cst_ts_default_singlecharsymbols;
    ts->prepunctuation_symbols = pre ? pre : cst_ts_default_prepunctuationsymbols;
    ts->postpunctuation_symbols = post ? post : cst_ts_default_postpunctuationsymbols;
    std::memset(ts->class_table, 0, sizeof ts->class_table);
    const struct {
        const char* set;
        uint8_t bit;
    } sets[] = {{ts->whitespace_symbols, kWhite},
                {ts->singlechar_symbols, kSingle},
                {ts->prepunctuation_symbols, kPre},
                {ts->postpunctuation_symbols, kPost}};
    for (const auto& s : sets)
        for (const char* p = s.set; *p; ++p) ts->class_table[static_cast<unsigned char>(*p)] |= s.bit;
}

cst_tokenstream* ts_open_string(const char* text, const char* whitespace, const char* single, const char* pre,
                                const char* post) {
    cst_tokenstream* ts = newStream(whitespace, single, pre, post);
    try {
        // The stream reads its own copy, so the caller's text need not outlive this call.
        ts->text = cst_strdup(text ? text : "");
    } catch (...) {
        delete_tokenstream(ts);
        throw;
    }
    // The readers expect the first byte to be waiting already; for empty text this call sets
    // at_end.
    private_ts_getc(ts);
    return ts;
}

cst_tokenstream* ts_open_generic(const char* name, const char* whitespace, const char* single, const char* pre,
                                 const char* post, void* source_data, int (*open_source)(cst_tokenstream*, const char*),
                                 int (*close_source)(cst_tokenstream*), int (*eof_source)(cst_tokenstream*),
                                 int (*seek_source)(cst_tokenstream*, int), int (*tell_source)(cst_tokenstream*),
                                 int (*size_source)(cst_tokenstream*), int (*next_byte)(cst_tokenstream*)) {
    cst_tokenstream* ts = newStream(whitespace, single, pre, post);
    ts->source_data = source_data;
    ts->open_source = open_source;
    ts->close_source = close_source;
    ts->eof_source = eof_source;
    ts->seek_source = seek_source;
    ts->tell_source = tell_source;
    ts->size_source = size_source;
    ts->next_byte = next_byte;
    // A result of 0 from open_source means failure. The stream is then dropped without calling
    // close_source, and the caller gets null.
    if (!open_source || open_source(ts, name) == 0) {
        delete_tokenstream(ts);
        return nullptr;
    }
    private_ts_getc(ts);
    return ts;
}

// Frees only the buffers and the struct. Text and source are released by ts_close, which is the
// normal way to end an opened stream.
void delete_tokenstream(cst_tokenstream* ts) {
    if (!ts) return;
    cst_free(ts->whitespace);
    cst_free(ts->prepunctuation);
    cst_free(ts->token);
    cst_free(ts->postpunctuation);
    cst_free(ts);
}

void ts_close(cst_tokenstream* ts) {
    if (!ts) return;
    cst_free(ts->text);
    ts->text = nullptr;
    if (ts->open_source && ts->close_source) ts->close_source(ts);
    delete_tokenstream(ts);
}

int ts_eof(const cst_tokenstream* ts) { return ts->at_end ? 1 : 0; }

int private_ts_getc(cst_tokenstream* ts) {
    // A callback source returns before the bookkeeping below, so loops that test ts_eof rely on
    // the callback to set at_end.
    if (ts->next_byte) {
        ts->lookahead = static_cast<int32_t>(static_cast<signed char>(ts->next_byte(ts)));
        return ts->lookahead;
    }
    int c = 0;
    // The end is noticed by reading past the last byte, not by reading it, so that byte is still
    // processed. From then on file_pos stays at the text length.
    if (!ts->text || ts->text[ts->file_pos] == '\0') {
        ts->at_end = 1;
    } else {
        c = static_cast<unsigned char>(ts->text[ts->file_pos]);
    }
    if (!ts->at_end) ++ts->file_pos;
    // Counted as soon as the newline is waiting, so a token directly before it already reports the
    // higher number.
    if (c == '\n') ++ts->line_number;
    ts->lookahead = static_cast<int32_t>(static_cast<signed char>(c));
    return ts->lookahead;
}

const char* ts_get(cst_tokenstream* ts) {
    readRun(ts, ts->whitespace, ts->whitespace_cap, kWhite);
    if (ts->prepunctuation) ts->prepunctuation[0] = '\0';
    if (!ts_eof(ts) && hasClass(ts, ts->lookahead, kPre) && ts->prepunctuation)
        readRun(ts, ts->prepunctuation, ts->prepunctuation_cap, kPre);
    if (!ts_eof(ts) && hasClass(ts, ts->lookahead, kSingle)) {
        ts->token[0] = static_cast<char>(ts->lookahead);
        ts->token[1] = '\0';
        private_ts_getc(ts);
    } else {
        readBody(ts);
    }
    if (ts->postpunctuation) ts->postpunctuation[0] = '\0';
    if (ts->postpunctuation_symbols[0]) splitPostpunctuation(ts);
    return ts->token;
}

// With an opening quote, whitespace and symbols stay in the token and the byte after an escape is
// taken literally: with a backslash as escape, "a\"b" gives a"b. Without one, the steps match
// those of ts_get.
const char* ts_get_quoted_token(cst_tokenstream* ts, char quote, char escape) {
    readRun(ts, ts->whitespace, ts->whitespace_cap, kWhite);
    if (ts->lookahead == static_cast<int32_t>(static_cast<signed char>(quote))) {
        private_ts_getc(ts);
        int32_t len = 0;
        ts->token[0] = '\0';
        while (!ts_eof(ts) && ts->lookahead != static_cast<int32_t>(static_cast<signed char>(quote))) {
            if (ts->lookahead == static_cast<int32_t>(static_cast<signed char>(escape))) {
                private_ts_getc(ts);
                // An escape that ends the text has no byte to protect.
                if (ts_eof(ts)) break;
            }
            append(ts->token, ts->token_cap, len, static_cast<char>(ts->lookahead));
            private_ts_getc(ts);
        }
        if (!ts_eof(ts)) private_ts_getc(ts);  // the closing quote
        return ts->token;
    }
    // The buffer is null if the set was empty at opening, but the code below writes to it
    // regardless.
    if (!ts->prepunctuation) {
        ts->prepunctuation_cap = 256;
        ts->prepunctuation = cst_alloc(char, 256);
    }
    ts->prepunctuation[0] = '\0';
    if (!ts_eof(ts) && hasClass(ts, ts->lookahead, kPre)) readRun(ts, ts->prepunctuation, ts->prepunctuation_cap, kPre);
    if (!ts_eof(ts) && hasClass(ts, ts->lookahead, kSingle)) {
        ts->token[0] = static_cast<char>(ts->lookahead);
        ts->token[1] = '\0';
        private_ts_getc(ts);
    } else {
        readBody(ts);
    }
    if (!ts->postpunctuation) {
        ts->postpunctuation_cap = 256;
        ts->postpunctuation = cst_alloc(char, 256);
    }
    ts->postpunctuation[0] = '\0';
    splitPostpunctuation(ts);
    return ts->token;
}

// Bypasses the character classes. The amounts follow fread: size 2 and count 3 fill 6 bytes, and
// the result counts elements, not bytes.
int ts_read(void* buffer, int size, int count, cst_tokenstream* ts) {
    if (count <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    const long total = static_cast<long>(size) * count;
    for (long i = 0; i < total; ++i) out[i] = static_cast<char>(private_ts_getc(ts));
    return count;
}

int ts_utf8_sequence_length(char lead) {
    const unsigned nibble = static_cast<unsigned char>(lead) >> 4;
    // The constant packs a two-bit "extra bytes" entry per high nibble. Lead 0xE2 has nibble 14,
    // the shift by 28 leaves 14, and 14 & 3 = 2 gives length 3. Nibbles 0 to 11, continuation
    // bytes included, give 1.
    return static_cast<int>((0xE5000000u >> (2 * nibble)) & 3u) + 1;
}

// The feature must be set: val_string ends in cst_fatal on null. The returned text still belongs
// to the feature value.
const char* utt_input_text(const cst_utterance* u) { return val_string(feat_val(u->features, "input_text")); }

int utt_set_input_text(cst_utterance* u, const char* text) {
    feat_set_string(u->features, "input_text", text);
    return 0;
}

cst_val* val_readlist_string(const char* text) {
    cst_tokenstream_holder ts(ts_open_string(text, " \t\n\r", "", "", ""));
    cst_val_holder list(nullptr);
    while (!ts_eof(ts.get())) {
        cst_val_holder v(string_val(ts_get(ts.get())));
        list.reset(cons_val(v.get(), list.release()));
        // cons_val raised the string's count from 0 to 1, and that one count now belongs to the
        // list. Without the release the holder would drop it to 0 and free the string inside the
        // list.
        v.release();
    }
    // Each cell was put in front, so "a b" stands as (b a) until this turns it round. Empty text
    // gives a null list.
    return val_reverse(list.release());
}
