// The Korean analyser's entry: one text in, the best analysis out (per morpheme: surface, TAB, feature,
// LF; then "EOS" and LF). A complete analyser is built for every call over one snapshot of the Korean
// image set and torn down before the call returns. Safe to call from several threads at once.
#pragma once

#include <memory>
#include <string>

#include "front-japan/korea/src/image_set.h"

// Analyses NUL-terminated UTF-8 `input` into `output`, a buffer of 9000 bytes, NUL-terminated. A
// result longer than the buffer is cut after the last whole line that fits and closed with "EOS\n";
// nothing is written past byte 9000. On failure `output` is left untouched. Returns 0 when the text
// was written, and also when the built-in configuration could not be set up; 1 on every other failure
// (no image set, a model that does not open, an N outside 1 to 512, a failed analysis). Reasons go to
// standard output, one line each.
extern "C" int Krmecab_do_kr(char* input, char* output);

constexpr std::size_t kKrmecabOutputSize = 9000;

// The same analysis without a size limit, into `output` (replaced on success, untouched on failure),
// over `images` (null: the current Korean set, taken at the call's start). Same results as above.
int Krmecab_do_kr_string(const char* input, std::string& output,
                         std::shared_ptr<const KrMeCab::ImageSet> images = nullptr);

// The analysis with a command line (word 0 the program name, then the options of the analyser's table:
// "-N3", "-a", "-m", "-O", "wakati", "-F", ...) in place of the defaults. Same results and messages;
// output formats and N-best answers follow the options.
int Krmecab_do_kr_args(int argc, char** argv, const char* input, std::string& output,
                       std::shared_ptr<const KrMeCab::ImageSet> images = nullptr);

// The cut of a result to a buffer of `capacity` bytes with its NUL: whole lines, then "EOS\n".
std::string Krmecab_fit_output(const std::string& result, std::size_t capacity);
