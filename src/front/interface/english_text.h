// English text, plain or SSML, straight to the English front end without a front model (the road of
// an English analysis that has no Mandarin driver to read its markup).
#pragma once

#include <string>

#include "front-english/ssml_info.h"

namespace front {

// What the English front end is given for one request text.
struct EnglishInput {
    std::string text;                 // the request, or an SSML document's text content
    SSMLInfoStruct* list = nullptr;   // one node per byte of text for SSML whose settings apply; owned
    EnglishInput() = default;
    ~EnglishInput() { delete_ssml_info(list); }
    EnglishInput(const EnglishInput&) = delete;
    EnglishInput& operator=(const EnglishInput&) = delete;
    // Hands the list over (the English front end's SSML form takes it).
    SSMLInfoStruct* release() {
        SSMLInfoStruct* l = list;
        list = nullptr;
        return l;
    }
};

// Plain text comes back unchanged, without a list. An SSML document gives its text content, with TAB,
// CR and LF made blanks, and the SSML settings of each of its characters as one node per byte; the
// characters outside ASCII are dropped with their nodes. A document whose traversal refuses its
// content (a phoneme element around English text) gives its text content alone: markup is never
// handed on to be read.
void english_input(const std::string& request, EnglishInput& input);

// The English front end's strings for the request (its plain form, or its SSML form with the list),
// as Flite_HTS_Engine_synthesize returns them.
char** english_analyse(const std::string& request, int* count, int* token_words, int* token_count, char mode);

}  // namespace front
