// Runs our analyser command in-process and the reference command (Debian's mecab) as a child, over
// the same input file, and finds the compiled dictionaries and the sentence corpus.
#pragma once

#include <string>
#include <vector>

#include "../../../mecab_reference.h"

namespace tts::morph::testing {

using mecabref::RunResult;

// ttsengine-morph with `args` (after the program name) over the lines of `input_path`.
RunResult run_ours(const std::vector<std::string>& args, const std::string& input_path);
// The same over a text given here.
RunResult run_ours_text(const std::vector<std::string>& args, const std::string& text);

// /usr/bin/mecab with `args` over `input_path`; status -1 when it cannot be started.
using mecabref::run_reference;

// Empty when the reference command is installed; otherwise the reason to skip.
using mecabref::reference_missing;

// The build's compiled Korean dictionary (dic/korean); empty when it was not built.
std::string korean_dictionary();
// Debian's Japanese dictionary directory; empty when the package is not installed.
using mecabref::japanese_dictionary;
// A directory for the reference command: links to the four Japanese images and a dicrc with the
// Japanese built-in configuration (made once per process, removed at exit).
using mecabref::japanese_reference_directory;

// The corpus file of a language ("ko", "ja").
std::string corpus(const std::string& language);

// The first line where the two texts differ, with its number, for a readable failure.
using mecabref::first_difference;

}  // namespace tts::morph::testing
