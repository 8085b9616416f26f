/*
 * Reads tokens from text held in memory and wraps the C library's file calls so that a null stream
 * behaves like one at its end. The text source is a pair of pointers into the caller's buffer,
 * which must outlive it; each reader moves the position on, so successive calls walk through the
 * text. Tokens are collected by one bounded buffer class, which keeps them terminated at all
 * times.
 */
#include "htslib/hts_file.h"

#include <cstring>

#include "htslib/hts_misc.h"

namespace tts::hts {

_HTS_File HTS_File_from_text(const char* text, size_t length) {
    _HTS_File f;
    f.pos = text;
    f.end = text ? text + length : nullptr;
    return f;
}

// Bytes come back signed, so 0xE4 is returned as -28; TokenBuffer::add narrows it to the same byte
// again.
int HTS_fgetc(_HTS_File* fp) {
    if (!fp || fp->pos >= fp->end) return EOF;
    return static_cast<signed char>(*fp->pos++);
}

bool HTS_feof(const _HTS_File* fp) { return !fp || fp->pos >= fp->end; }

namespace {

int peek(const _HTS_File* fp) { return HTS_feof(fp) ? EOF : static_cast<signed char>(*fp->pos); }

class TokenBuffer {
public:
    TokenBuffer(char* buf, size_t capacity) : buf_(buf), cap_(capacity) {
        if (cap_) buf_[0] = '\0';
    }
    // One place is held back for the NUL: with a capacity of 4, "abcdef" is kept as "abc". Callers
    // go on adding, which is how the rest of a long token gets consumed.
    void add(int c) {
        if (n_ + 1 < cap_) {
            buf_[n_++] = static_cast<char>(c);
            buf_[n_] = '\0';
        }
    }

private:
    char* buf_;
    size_t cap_;
    size_t n_ = 0;
};

}  // namespace

// The separator after the token is left unread, and CR is not a separator, so it stays in the
// token. On false, buf is not written.
bool HTS_get_token(_HTS_File* fp, char* buf, size_t capacity) {
    if (!fp || !buf || capacity == 0) return false;
    while (!HTS_feof(fp) && (peek(fp) == ' ' || peek(fp) == '\t' || peek(fp) == '\n')) ++fp->pos;
    if (HTS_feof(fp)) return false;
    TokenBuffer out(buf, capacity);
    while (!HTS_feof(fp)) {
        const int c = peek(fp);
        if (c == ' ' || c == '\t' || c == '\n') break;
        out.add(HTS_fgetc(fp));
    }
    return true;
}

// Here TAB is an ordinary character, and the character that ends the token is consumed. A comma is
// a token by itself when it comes first and unquoted, while "a,b" is one token.
bool HTS_get_pattern_token(_HTS_File* fp, char* buf, size_t capacity) {
    if (!fp || !buf || capacity == 0) return false;
    while (!HTS_feof(fp) && (peek(fp) == ' ' || peek(fp) == '\n')) ++fp->pos;
    if (HTS_feof(fp)) return false;
    TokenBuffer out(buf, capacity);
    int c = HTS_fgetc(fp);
    bool squote = false, dquote = false;
    if (c == '\'') {
        squote = true;
        c = HTS_fgetc(fp);
    }
    if (c == '"') {
        dquote = true;
        c = HTS_fgetc(fp);
    }
    if (c == ',' && !squote && !dquote) {
        out.add(c);
        return true;
    }
    // An empty pair of quotes gives true with an empty token, and an unclosed quote runs to the
    // end of the text.
    for (;;) {
        if (c == EOF) break;
        if ((squote && c == '\'') || (dquote && c == '"')) break;
        if (!squote && !dquote && (c == ' ' || c == '\n')) break;
        out.add(c);
        c = HTS_fgetc(fp);
    }
    return true;
}

// The index moves past one separator after the token, or to the end of the text. When just white
// space is left, the result is true with an empty token.
bool HTS_get_token_from_string(const char* text, int* index, char* buf, size_t capacity) {
    if (!text || !index || !buf || capacity == 0) return false;
    const int len = static_cast<int>(std::strlen(text));
    int i = *index;
    if (i < 0 || i >= len) return false;
    while (i < len && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    TokenBuffer out(buf, capacity);
    while (i < len && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') out.add(text[i++]);
    *index = i < len ? i + 1 : len;
    return true;
}

FILE* HTS_fopen(const char* path, const char* mode) {
    FILE* f = path && mode ? std::fopen(path, mode) : nullptr;
    if (!f) HTS_error(1, "HTS_fopen: Cannot open %s.\n", path ? path : "(null)");
    return f;
}
int HTS_fgetc(FILE* fp) { return fp ? std::fgetc(fp) : EOF; }
bool HTS_feof(FILE* fp) { return !fp || std::feof(fp) != 0; }
size_t HTS_fread(void* buf, size_t size, size_t n, FILE* fp) { return fp ? std::fread(buf, size, n, fp) : 0; }
size_t HTS_fwrite(const void* buf, size_t size, size_t n, FILE* fp) { return fp ? std::fwrite(buf, size, n, fp) : 0; }
void HTS_fclose(FILE* fp) {
    if (fp) std::fclose(fp);
}
// Unlike HTS_fopen, gives no message on failure.
FILE* Getfp(const char* path, const char* mode) { return path && mode ? std::fopen(path, mode) : nullptr; }

const char* readFromBuf(char* dest, Cursor& cursor, long n) {
    if (n < 0) return nullptr;
    // Taken before the read, which moves the cursor on.
    const char* at = cursor.here();
    if (!cursor.readBytes(dest, static_cast<size_t>(n))) return nullptr;
    return at;
}

// The full length is returned even when the text is cut, so a result of capacity or more tells the
// caller that buf was too small.
size_t HTS_get_banner(char* buf, size_t capacity) {
    static const char kBanner[] =
        "HMM-based speech synthesis engine\n"
        "  statistical parametric synthesis from decision-tree clustered models\n"
        "  with a pitch-synchronous waveform generator\n";
    const size_t n = sizeof kBanner - 1;
    if (buf && capacity) {
        const size_t c = n < capacity - 1 ? n : capacity - 1;
        std::memcpy(buf, kBanner, c);
        buf[c] = '\0';
    }
    return n;
}

}  // namespace tts::hts
