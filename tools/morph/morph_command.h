// The analyser command: used like the usual morphological-analyser command, with the analyser's
// options, over a compiled dictionary directory (-d DIR: char.bin, matrix.bin, sys.dic, unk.dic).
//
// Besides the analyser's option table it takes
//   -L, --language=ko|ja                 the built-in configuration: Korean (default) or Japanese
//   -K, --left-space-penalty-factor=LIST the left-space penalty list (posid,cost,...); empty: none
// Each input line (from the files named, else from `in`) is one sentence; with -p the lines up to an
// "EOS" line are one sentence with its constraints.
#pragma once

#include <istream>
#include <ostream>

namespace tts::morph {

// Runs the command; `argv[0]` is the program name. Results go to `out` (or to the -o file), a bad
// option, dictionary or file to `err` as one line. Returns the exit status: 0, or 1 on any failure.
int run_morph(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tts::morph
