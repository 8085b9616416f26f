/*
 * Converts Hangul text to phones by arithmetic on the code point, with three tables for the first
 * consonant, vowel and final consonant. Text is decoded one character at a time, and whatever is
 * not a precomposed syllable is dropped. The C functions at the end wrap the same steps for
 * caller-owned buffers, building the result in a local string before copying it out.
 */
#include "front-japan/korea/kroman.h"

#include <cstring>

#include "front-japan/korea/kr_utf8.h"

namespace Krfront {
namespace {

// Table order must follow the Unicode order of the letters, since the indexes come straight from
// the code point. The empty entry is the silent initial.
constexpr std::string_view kHead[kHeadCount] = {
    "g", "G", "n", "d", "D", "r", "m", "b", "B", "s", "S", "", "z", "Z", "c", "k", "t", "p", "h",
};

// ㅜ and ㅡ share "u": the voices have no phone of their own for ㅡ.
constexpr std::string_view kBody[kBodyCount] = {
    "a", "ae", "ya", "yea", "v", "e", "yv", "ye", "o", "ua", "uae",
    "oe", "yo", "u", "uv", "ue", "ui", "yu", "u", "Ui", "i",
};

// Entry 0 stands for no final consonant. Several finals share a phone, so the letter cannot be
// recovered from it.
constexpr std::string_view kTail[kTailCount] = {
    "",   "GX", "G",  "GX", "NX", "NX", "NX", "d",  "LX", "GX", "MX", "LX", "s",  "t",
    "p",  "h",  "MX", "BX", "BX", "DX", "DX", "OX", "z",  "c",  "k",  "DX", "p",  "h",
};

std::string_view lookup(const std::string_view* table, int count, int index) {
    return index >= 0 && index < count ? table[index] : std::string_view();
}

// An empty phone adds no blank either, so items stay separated by exactly one.
void append_item(std::string_view phone, std::string& dst) {
    if (phone.empty()) return;
    dst.append(phone);
    dst += ' ';
}

// The caller's buffer needs room for the longest table entry, three characters, and the
// terminator; an index out of range gives an empty string.
char* copy_phone(std::string_view phone, char* dst) {
    phone.copy(dst, phone.size());
    dst[phone.size()] = '\0';
    return dst;
}

// Calls f(code point) for every well-formed character of src; other bytes are skipped one at a time.
template <class F>
void for_each_character(std::string_view src, F&& f) {
    std::size_t pos = 0;
    while (pos < src.size()) {
        char32_t cp = 0;
        const int len = utf8_sequence(src, pos, &cp);
        if (len == 0) {
            // Skipping a single byte lets a valid character right after a broken sequence still be
            // found.
            ++pos;
            continue;
        }
        f(cp);
        pos += static_cast<std::size_t>(len);
    }
}

}  // namespace

std::string_view head_phone(int index) { return lookup(kHead, kHeadCount, index); }
std::string_view body_phone(int index) { return lookup(kBody, kBodyCount, index); }
std::string_view tail_phone(int index) { return lookup(kTail, kTailCount, index); }

bool append_syllable_phones(char32_t cp, std::string& dst) {
    if (!is_hangul_syllable(cp)) return false;
    const int s = static_cast<int>(cp - 0xAC00);
    // Each initial spans 588 code points (21 vowels times 28 finals). For U+D55C, s is 10588: head
    // 18 "h", body 0 "a", tail 4 "NX", giving "h a NX . ".
    append_item(head_phone(s / 588), dst);
    append_item(body_phone(s % 588 / 28), dst);
    append_item(tail_phone(s % 28), dst);
    dst += ". ";
    return true;
}

std::size_t append_hangul_phones(std::string_view src, std::string& dst) {
    std::size_t syllables = 0;
    for_each_character(src, [&](char32_t cp) {
        if (append_syllable_phones(cp, dst)) ++syllables;
    });
    return syllables;
}

// Each kept syllable is three bytes long, which split_utf8_syllables relies on when it cuts the
// result.
void append_hangul_syllables(std::string_view src, std::string& dst) {
    for_each_character(src, [&](char32_t cp) {
        if (is_hangul_syllable(cp)) append_utf8(cp, dst);
    });
}

}  // namespace Krfront

extern "C" {

char* kroman_head_from_index(int index, char* dst) { return Krfront::copy_phone(Krfront::head_phone(index), dst); }
char* kroman_body_from_index(int index, char* dst) { return Krfront::copy_phone(Krfront::body_phone(index), dst); }
char* kroman_tail_from_index(int index, char* dst) { return Krfront::copy_phone(Krfront::tail_phone(index), dst); }

// A Hangul syllable is appended to the string already in out, which must be terminated; any other
// character overwrites out from its start. The result is 1 for Hangul, otherwise the byte count,
// or -1 with out untouched. ASCII also gives 1, so only is_hangul tells them apart.
int kroman_convert(int code_point, char* out, int* is_hangul) {
    std::string text;
    if (code_point >= 0 && Krfront::append_syllable_phones(static_cast<char32_t>(code_point), text)) {
        std::memcpy(out + std::strlen(out), text.c_str(), text.size() + 1);
        *is_hangul = 1;
        return 1;
    }
    *is_hangul = 0;
    if (code_point < 0 || Krfront::append_utf8(static_cast<char32_t>(code_point), text) == 0) return -1;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

// dst must already hold a terminated string, with room after it for the phones and a new
// terminator.
void kroman_process_line(const char* src, char* dst) {
    std::string text;
    Krfront::append_hangul_phones(src, text);
    std::memcpy(dst + std::strlen(dst), text.c_str(), text.size() + 1);
}

void check_hangul(const char* src, char* dst) {
    std::string text;
    Krfront::append_hangul_syllables(src, text);
    std::memcpy(dst + std::strlen(dst), text.c_str(), text.size() + 1);
}

}
