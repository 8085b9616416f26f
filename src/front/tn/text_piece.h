// One piece of a sentence being normalised: a run of input characters and how it is to be read.
#pragma once

#include <string>

namespace vyn::tts::Putonghua {

struct CTextPiece {
    std::wstring text;     // the characters as they stand in the converted input
    std::wstring type;     // empty for a plain run; otherwise the kind of expression
    std::wstring format;   // the format section to read the piece with
    std::wstring mode;     // reading mode
    std::wstring reading;  // the spoken form
};

}  // namespace vyn::tts::Putonghua
