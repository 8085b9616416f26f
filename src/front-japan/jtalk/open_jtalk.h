// The Japanese analysis of one text: input filter, analyser text, morphological analysis, word list and
// its passes, labels. A record lives for one synthesis call: initialise, load (builds the analyser from
// the current Japanese images), parse, clear.
#pragma once

#include <string>
#include <vector>

#include "front-japan/jtalk/mecab_wrapper.h"
#include "front-japan/jtalk/njd/njd.h"

// The single label a text without any label yields: a silence with fixed context values.
extern const char* const kJapaneseDefaultLabel;

struct _Open_JTalk {
  Mecab mecab;
  NJD njd;
  // The label builder joins here with the label writer.
};

void Open_JTalk_initialize(_Open_JTalk* record);
// Builds the analyser ("./none"); 0 (and the record cleared) when it cannot be built.
int Open_JTalk_load(_Open_JTalk* record);
// The labels of `text`, at least one (the default label when there is none). The record is empty again
// afterwards. A text whose whole analysis fails is analysed in pieces cut after 。！？.
std::vector<std::string> Open_JTalk_Parse(_Open_JTalk* record, const char* text);
void Open_JTalk_clear(_Open_JTalk* record);

// The morphemes ("surface,feature") of `text` after the filter and the analyser text, as the parse
// hands them to the word list; empty when nothing is analysed.
std::vector<std::string> Open_JTalk_morphemes(_Open_JTalk* record, const char* text);

// The word list of the morphemes in `njd`, through its passes in order (pronunciation, digits, accent
// phrases, accent types, unvoiced vowels, long vowels); the caller refreshes it.
void Open_JTalk_run_passes(NJD* njd, const std::vector<std::string>& morphemes);

// From the morphemes to the labels: the word list, its passes in order (pronunciation, digits, accent
// phrases, accent types, unvoiced vowels, long vowels) and the label writer. Empty until the passes
// and the label writer are joined here (open_jtalk_passes.cpp).
std::vector<std::string> Open_JTalk_labels_of(_Open_JTalk* record, const std::vector<std::string>& morphemes);
