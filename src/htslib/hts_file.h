// In-memory text sources, token readers and thin wrappers over the C library's file functions.
#pragma once

#include <cstddef>
#include <cstdio>

#include "common/cursor.h"

namespace tts::hts {

constexpr size_t HTS_MAXBUFLEN = 1024;

struct _HTS_File {
    unsigned char type{};     // not read by any routine
    const char* end{};        // one past the last byte
    const char* pos{};        // current position
};

// A text source over [text, text + length).
_HTS_File HTS_File_from_text(const char* text, size_t length);
int HTS_fgetc(_HTS_File* fp);
bool HTS_feof(const _HTS_File* fp);

// Token readers; a token longer than capacity - 1 is cut there (the rest of it is consumed).
bool HTS_get_token(_HTS_File* fp, char* buf, size_t capacity);
bool HTS_get_pattern_token(_HTS_File* fp, char* buf, size_t capacity);
bool HTS_get_token_from_string(const char* text, int* index, char* buf, size_t capacity);

FILE* HTS_fopen(const char* path, const char* mode);
int HTS_fgetc(FILE* fp);
bool HTS_feof(FILE* fp);
size_t HTS_fread(void* buf, size_t size, size_t n, FILE* fp);
size_t HTS_fwrite(const void* buf, size_t size, size_t n, FILE* fp);
void HTS_fclose(FILE* fp);
FILE* Getfp(const char* path, const char* mode);

// Copies n bytes from the cursor; returns the start of the bytes copied, or null (nothing copied)
// when fewer than n remain.
const char* readFromBuf(char* dest, Cursor& cursor, long n);

// Writes the engine's banner into buf (always NUL-terminated); returns the banner's length.
size_t HTS_get_banner(char* buf, size_t capacity);

}  // namespace tts::hts
