// The label builder's word list: one JPCommonNode per word with label-level names, and JPCommon, which
// holds the list and the utterance that the labels are written from.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "front-japan/jtalk/jpcommon/jpcommon_label.h"

struct JPCommonNode {
    std::string pron;
    std::string pos;
    std::string ctype;
    std::string cform;
    int acc = 0;
    int chain_flag = -1;
    JPCommonNode* prev = nullptr;
    JPCommonNode* next = nullptr;
    // The surface held by the word list's node (not owned; valid until the word list changes).
    const char* string = nullptr;
};

struct JPCommon {
    JPCommonNode* head = nullptr;  // owned, freed by JPCommon_clear
    JPCommonNode* tail = nullptr;
    std::unique_ptr<JPCommonLabel> label;

    JPCommon() = default;
    JPCommon(const JPCommon&) = delete;
    JPCommon& operator=(const JPCommon&) = delete;
    ~JPCommon();
};

void JPCommonNode_initialize(JPCommonNode* node);
void JPCommonNode_set_pron(JPCommonNode* node, const char* str);
void JPCommonNode_set_pos(JPCommonNode* node, const char* str);
void JPCommonNode_set_ctype(JPCommonNode* node, const char* str);
void JPCommonNode_set_cform(JPCommonNode* node, const char* str);
void JPCommonNode_set_acc(JPCommonNode* node, int acc);
void JPCommonNode_set_chain_flag(JPCommonNode* node, int flag);
const char* JPCommonNode_get_pron(const JPCommonNode* node);
const char* JPCommonNode_get_pos(const JPCommonNode* node);
const char* JPCommonNode_get_ctype(const JPCommonNode* node);
const char* JPCommonNode_get_cform(const JPCommonNode* node);
int JPCommonNode_get_acc(const JPCommonNode* node);
int JPCommonNode_get_chain_flag(const JPCommonNode* node);
// Every field but the links and the surface.
void JPCommonNode_copy(JPCommonNode* dst, const JPCommonNode* src);
// "%s,%s,%s,%s,%d,%d\n": pron, pos, ctype, cform, acc, chain_flag.
void JPCommonNode_fprint(const JPCommonNode* node, FILE* fp);
void JPCommonNode_print(const JPCommonNode* node);
void JPCommonNode_clear(JPCommonNode* node);

void JPCommon_initialize(JPCommon* jpcommon);
// Appends a node; the list takes it over.
void JPCommon_push(JPCommon* jpcommon, JPCommonNode* node);
// Frees every node and the label.
void JPCommon_clear(JPCommon* jpcommon);
void JPCommon_refresh(JPCommon* jpcommon);
void JPCommon_fprint(const JPCommon* jpcommon, FILE* fp);
void JPCommon_print(const JPCommon* jpcommon);

// Builds the utterance from the nodes, words with Latin letters spoken as English, and writes the labels.
void JPCommon_make_label(JPCommon* jpcommon);
// The same with the English phones taken from `parser`.
void JPCommon_make_label_with(JPCommon* jpcommon, JPCommonEnglishParser parser);
int JPCommon_get_label_size(const JPCommon* jpcommon);
// The labels, or null when there are none.
const std::string* JPCommon_get_label_feature(const JPCommon* jpcommon);

// U+3000 becomes a blank and U+FF01..U+FF5E their ASCII forms; everything else is copied.
std::string convert_fullwidth_ascii(const char* text);
