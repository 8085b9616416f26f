// The Japanese word list: one NJDNode per word, in a doubly linked NJD list.
//
// The analyser's morphemes are loaded into the list (mecab2njd.h), the passes rewrite readings,
// pronunciations, accents and phrase flags in place, and the label builder reads the result.
//
// Text fields are growing UTF-8 strings. An empty field is "unset": every getter then returns "*",
// and a setter given a null pointer or an empty text leaves the field unset, so passes test "no
// value" by comparing a getter's result with "*". A dictionary column holding "*" is stored as "*"
// and reads the same. Getters return a view of the stored text (or of the literal "*"); the view is
// NUL-terminated and stays valid until the field is next changed.
//
// The list owns its nodes (allocated with new, freed by NJD_clear, NJD_remove_node,
// NJD_remove_silent_node and the list's destructor); a node owns its texts. Warnings go to standard
// error in the form "WARNING: <function>() in <source>: <message>".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

struct NJDNode {
  std::string string;      // surface form
  std::string pos;         // part of speech ("名詞", "動詞", "助詞", "記号", "フィラー", ...)
  std::string pos_group1;  // first subdivision ("数", "接尾", "非自立", ...)
  std::string pos_group2;  // second subdivision ("助数詞", ...)
  std::string pos_group3;  // last subdivision
  std::string ctype;       // conjugation type
  std::string cform;       // conjugation form
  std::string orig;        // base form
  std::string read;        // reading, katakana
  std::string pron;        // pronunciation, katakana, "ー" for long vowels, "’" after a devoiced mora
  int acc = 0;             // accent nucleus (mora after which the pitch falls), 0 flat; never negative
  int mora_size = 0;       // morae of pron; never negative
  std::string chain_rule;  // accent-combination rule
  int chain_flag = -1;     // -1 undecided, 0 starts an accent phrase, 1 continues the previous one
  NJDNode* prev = nullptr;
  NJDNode* next = nullptr;
};

struct NJD {
  NJDNode* head = nullptr;
  NJDNode* tail = nullptr;

  NJD() = default;
  NJD(const NJD&) = delete;
  NJD& operator=(const NJD&) = delete;
  ~NJD();
};

// ---- list operations ----

void NJD_initialize(NJD* njd);
// Appends `node` and every node linked behind it through `next`; the list takes ownership.
void NJD_push_node(NJD* njd, NJDNode* node);
// Unlinks `node`, a node of the list, and frees it.
void NJD_remove_node(NJD* njd, NJDNode* node);
// Removes and frees every node whose pron reads "*".
void NJD_remove_silent_node(NJD* njd);
int NJD_get_size(const NJD* njd);
// Frees every node; head and tail become null.
void NJD_clear(NJD* njd);
void NJD_refresh(NJD* njd);

// Print form: one NJDNode_fprint line per node.
void NJD_fprint(const NJD* njd, FILE* fp);
void NJD_print(const NJD* njd);
// Replaces `buffer` by every node's NJDNode_sprint form (each followed by `separator`).
void NJD_sprint(const NJD* njd, std::string& buffer, std::string_view separator);

// Reads nodes back from the print form and appends them; stops at the end of the input or at a
// record with an empty field after the first (that record is dropped). An empty (or null) text
// warns and loads nothing.
void NJD_load(NJD* njd, const char* text);
void NJD_load(NJD* njd, std::string_view text);
// The same from a file; a null file warns and loads nothing.
void NJD_load_from_fp(NJD* njd, FILE* fp);

// ---- node operations ----

void NJDNode_initialize(NJDNode* node);
// Frees every text and returns the node to the defaults (links null).
void NJDNode_clear(NJDNode* node);

void NJDNode_set_string(NJDNode* node, const char* str);
void NJDNode_set_pos(NJDNode* node, const char* str);
void NJDNode_set_pos_group1(NJDNode* node, const char* str);
void NJDNode_set_pos_group2(NJDNode* node, const char* str);
void NJDNode_set_pos_group3(NJDNode* node, const char* str);
void NJDNode_set_ctype(NJDNode* node, const char* str);
void NJDNode_set_cform(NJDNode* node, const char* str);
void NJDNode_set_orig(NJDNode* node, const char* str);
void NJDNode_set_read(NJDNode* node, const char* str);
void NJDNode_set_pron(NJDNode* node, const char* str);
void NJDNode_set_chain_rule(NJDNode* node, const char* str);

void NJDNode_set_string(NJDNode* node, std::string_view str);
void NJDNode_set_pos(NJDNode* node, std::string_view str);
void NJDNode_set_pos_group1(NJDNode* node, std::string_view str);
void NJDNode_set_pos_group2(NJDNode* node, std::string_view str);
void NJDNode_set_pos_group3(NJDNode* node, std::string_view str);
void NJDNode_set_ctype(NJDNode* node, std::string_view str);
void NJDNode_set_cform(NJDNode* node, std::string_view str);
void NJDNode_set_orig(NJDNode* node, std::string_view str);
void NJDNode_set_read(NJDNode* node, std::string_view str);
void NJDNode_set_pron(NJDNode* node, std::string_view str);
void NJDNode_set_chain_rule(NJDNode* node, std::string_view str);

// A negative value warns and stores 0.
void NJDNode_set_acc(NJDNode* node, int acc);
void NJDNode_set_mora_size(NJDNode* node, int size);
void NJDNode_set_chain_flag(NJDNode* node, int flag);

// Appends to read / pron; a null text changes nothing.
void NJDNode_add_read(NJDNode* node, const char* str);
void NJDNode_add_pron(NJDNode* node, const char* str);
void NJDNode_add_read(NJDNode* node, std::string_view str);
void NJDNode_add_pron(NJDNode* node, std::string_view str);
// Adds to the field; a negative sum warns and stores 0.
void NJDNode_add_acc(NJDNode* node, int acc);
void NJDNode_add_mora_size(NJDNode* node, int size);

std::string_view NJDNode_get_string(const NJDNode* node);
std::string_view NJDNode_get_pos(const NJDNode* node);
std::string_view NJDNode_get_pos_group1(const NJDNode* node);
std::string_view NJDNode_get_pos_group2(const NJDNode* node);
std::string_view NJDNode_get_pos_group3(const NJDNode* node);
std::string_view NJDNode_get_ctype(const NJDNode* node);
std::string_view NJDNode_get_cform(const NJDNode* node);
std::string_view NJDNode_get_orig(const NJDNode* node);
std::string_view NJDNode_get_read(const NJDNode* node);
std::string_view NJDNode_get_pron(const NJDNode* node);
std::string_view NJDNode_get_chain_rule(const NJDNode* node);
int NJDNode_get_acc(const NJDNode* node);
int NJDNode_get_mora_size(const NJDNode* node);
int NJDNode_get_chain_flag(const NJDNode* node);

// Copies every field but the links.
void NJDNode_copy(NJDNode* dst, const NJDNode* src);
// Links the chain starting at `node` (through next) between `prev` and `next`; the caller moves the
// list's head/tail itself. A null neighbour prints
// "ERROR: NJDNode_insert() in njd_node: NJDNodes are not specified." and links nothing (returns 0);
// returns 1 when linked.
int NJDNode_insert(NJDNode* prev, NJDNode* next, NJDNode* node);

// Parses one analyser feature string (surface and dictionary columns, comma separated). A compound
// entry becomes a chain of nodes behind `node` (node->next ...), which the caller appends.
void NJDNode_load(NJDNode* node, const char* feature);
void NJDNode_load(NJDNode* node, std::string_view feature);

// "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%d/%d,%s,%d\n": string, pos, the three groups, ctype, cform, orig,
// read, pron, acc/mora_size, chain_rule, chain_flag.
void NJDNode_fprint(const NJDNode* node, FILE* fp);
void NJDNode_print(const NJDNode* node);
// Appends the same fields without the newline, then `separator`.
void NJDNode_sprint(const NJDNode* node, std::string& buffer, std::string_view separator);
