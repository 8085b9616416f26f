// Token streams: a byte string cut into tokens, each with the whitespace before it, its opening
// punctuation, its body and its closing punctuation, by four character sets.
#pragma once

#include "front-english/cst_utterance.h"

// The state of one stream. Each piece of a token has its own buffer, owned here and reused, so a
// caller that keeps a returned string must copy it before reading on.
struct cst_tokenstream {
    // For string streams, the index one past the waiting byte: after opening "hi" it is 1, with
    // 'h' in lookahead.
    int32_t file_pos;
    int32_t line_number;
    // Stays 0 while the last byte is still waiting in lookahead.
    int32_t at_end;
    // The stream's own copy; null when bytes come from next_byte.
    char* text;
    // The next byte to consume, sign-extended, so bytes from 0x80 up are negative.
    int32_t lookahead;
    // Bytes allocated, including the one for the NUL; the buffer is replaced when it grows, so do
    // not keep its address.
    int32_t whitespace_cap;
    char* whitespace;
    int32_t prepunctuation_cap;
    // Null when the matching symbol set was empty at opening, until ts_get_quoted_token needs it.
    char* prepunctuation;
    int32_t token_cap;
    char* token;
    int32_t postpunctuation_cap;
    char* postpunctuation;
    void* source_data;
    // The four sets are borrowed strings; set_charclasses never leaves them null.
    const char* whitespace_symbols;
    const char* singlechar_symbols;
    const char* prepunctuation_symbols;
    const char* postpunctuation_symbols;
    // Indexed by unsigned byte. Must be rebuilt with set_charclasses if a set changes, since
    // lookups use the table and not the strings.
    uint8_t class_table[256];
    // Returns 0 on failure, and then no stream is made.
    int (*open_source)(cst_tokenstream* ts, const char* name);
    int (*close_source)(cst_tokenstream* ts);
    int (*eof_source)(cst_tokenstream* ts);
    int (*seek_source)(cst_tokenstream* ts, int pos);
    int (*tell_source)(cst_tokenstream* ts);
    int (*size_source)(cst_tokenstream* ts);
    // When set, it replaces text as the source of bytes.
    int (*next_byte)(cst_tokenstream* ts);
};

extern const char* const cst_ts_default_whitespacesymbols;
extern const char* const cst_ts_default_singlecharsymbols;
extern const char* const cst_ts_default_prepunctuationsymbols;
extern const char* const cst_ts_default_postpunctuationsymbols;

cst_tokenstream* ts_open_string(const char* text, const char* whitespace, const char* singlecharsymbols,
                                const char* prepunctuation, const char* postpunctuation);
cst_tokenstream* ts_open_generic(const char* name, const char* whitespace, const char* singlecharsymbols,
                                 const char* prepunctuation, const char* postpunctuation, void* source_data,
                                 int (*open_source)(cst_tokenstream*, const char*),
                                 int (*close_source)(cst_tokenstream*), int (*eof_source)(cst_tokenstream*),
                                 int (*seek_source)(cst_tokenstream*, int), int (*tell_source)(cst_tokenstream*),
                                 int (*size_source)(cst_tokenstream*), int (*next_byte)(cst_tokenstream*));
void ts_close(cst_tokenstream* ts);
void delete_tokenstream(cst_tokenstream* ts);
void set_charclasses(cst_tokenstream* ts, const char* whitespace, const char* singlecharsymbols,
                     const char* prepunctuation, const char* postpunctuation);
int ts_eof(const cst_tokenstream* ts);
int private_ts_getc(cst_tokenstream* ts);
const char* ts_get(cst_tokenstream* ts);
const char* ts_get_quoted_token(cst_tokenstream* ts, char quote, char escape);
int ts_read(void* buffer, int size, int count, cst_tokenstream* ts);

int ts_utf8_sequence_length(char lead);

const char* utt_input_text(const cst_utterance* u);
int utt_set_input_text(cst_utterance* u, const char* text);
cst_val* val_readlist_string(const char* text);

// Closes a token stream at the end of a scope.
class cst_tokenstream_holder {
public:
    // Takes over the stream; null, as from a failed ts_open_generic, is accepted.
    explicit cst_tokenstream_holder(cst_tokenstream* ts) : ts_(ts) {}
    ~cst_tokenstream_holder() {
        if (ts_) ts_close(ts_);
    }
    cst_tokenstream_holder(const cst_tokenstream_holder&) = delete;
    cst_tokenstream_holder& operator=(const cst_tokenstream_holder&) = delete;
    cst_tokenstream* get() const { return ts_; }

private:
    cst_tokenstream* ts_;
};
