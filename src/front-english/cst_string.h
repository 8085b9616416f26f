// Byte-string and UTF-8 helpers. Every string returned is a new block for cst_free; every value a new
// value with count 0.
#pragma once

#include "front-english/cst_val.h"

char* cst_strdup(const char* s);
char* cst_substr(const char* s, int start, int len);
char* cst_string_before(const char* s, const char* needle);
char* cst_downcase(const char* s);
char* cst_upcase(const char* s);
char* cst_strcat(const char* a, const char* b);
char* cst_strcat3(const char* a, const char* b, const char* c);
int cst_member_string(const char* s, const char* const* table);
const char* cst_strchr(const char* s, int c);
const char* cst_strrchr(const char* s, int c);
double cst_atof(const char* s);

int utf8_sequence_length(char lead);
cst_val* cst_utf8_explode(const char* s);
int cst_utf8_ord_string(const char* s);
cst_val* cst_utf8_ord(const cst_val* v);
int utf8_chr(int c, char* buf);
cst_val* cst_utf8_chr(const cst_val* v);
