// The morphological analyser as the Japanese pipeline uses it: built from the in-memory Japanese images,
// it turns one text into one string per morpheme, its surface, a comma and its feature string.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "front-japan/korea/src/mecab_api.h"

struct Mecab {
  std::vector<std::string> feature;  // "surface,feature" per morpheme of the last analysis
  // Deleted lattice first, model last (members go in reverse order).
  std::unique_ptr<MeCab::Model> model;
  std::unique_ptr<MeCab::Tagger> tagger;
  std::unique_ptr<MeCab::Lattice> lattice;
  std::string error;  // what the last failed analysis reported
};

int Mecab_initialize(Mecab* m);
// Builds model, tagger and lattice for the dictionary directory `dicdir` ("./none": the names only
// select the in-memory images). 0 with one of the lines "111/222/333 ERROR: Mecab_load() in mecab:
// Cannot open <dicdir>." on standard error when a step fails.
int Mecab_load(Mecab* m, const char* dicdir);
// Analyses `str` into the feature strings; 0 when the analyser is not built, `str` is null or the
// parse fails (the reason then in m->error), 1 otherwise.
int Mecab_analysis(Mecab* m, const char* str);
const std::vector<std::string>& Mecab_get_feature(const Mecab* m);
int Mecab_get_size(const Mecab* m);
int Mecab_refresh(Mecab* m);
int Mecab_clear(Mecab* m);
int Mecab_print(const Mecab* m);
