// The piece normaliser: reads every typed text piece by the normalisation rules, joins the readings
// into the output text, records each piece's source and spoken form, and keeps the character
// alignment with the input (and, for SSML, one SSML record per output character) in step.
//
// With number classifiers, a piece whose format the symbol rules left as "none" is first given a
// format by the classifier for its type: a slash or dash expression becomes a year and month, a
// fraction or a number; a clock-like one a time, a proportion or a duration; a digit string a number
// or a run of digits.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "front/tn/maxent_tn.h"
#include "front/tn/norm_piece.h"
#include "front/tn/normalization_rules.h"
#include "front/tn/text_piece.h"
#include "front/utils/ssml_info.h"

namespace vyn::tts::Putonghua {

class CTextNormalize {
public:
    using Rules = NNormalization::CNormalizationRules;
    using Classifiers = std::map<std::string, MaxentModel_TN>;
    // (character, input index); -2 for a character that normalisation added.
    using Alignment = std::vector<std::pair<wchar_t, int>>;

    // Each form replaces out, appends one record per piece to normPieces and rewrites the alignment
    // so that its leading entries describe the characters of out. The alignment is expected to hold
    // an entry per character of the pieces' texts; a shorter one is first completed with the missing
    // characters at their own positions. The classifier forms may add an empty classifier to the map
    // for a name it lacks. All return 0.
    int doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces, std::string& out,
                    const Rules& rules, Alignment& alignment);
    int doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces, std::string& out,
                    const Rules& rules, Classifiers& classifiers, Alignment& alignment);
    // SSML forms: ssml holds one record per character of the pieces' texts, and ssmlInfos gains one
    // record per character of out. When the counts differ, or there are no pieces, out becomes empty
    // and nothing else changes.
    int doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces, std::string& out,
                    const Rules& rules, const std::vector<SSMLInfo>& ssml, Alignment& alignment);
    int doNormalize(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces, std::string& out,
                    const Rules& rules, const std::vector<SSMLInfo>& ssml, Classifiers& classifiers,
                    Alignment& alignment);

    // Gives a piece of format "none" the format its classifier chooses (see above); other pieces are
    // left alone.
    static void classify(std::vector<CTextPiece>& pieces, int index, Classifiers& classifiers);

    std::vector<SSMLInfo> ssmlInfos;

private:
    int run(std::vector<CTextPiece>& pieces, std::vector<core_type::norm_piece>& normPieces, std::string& out,
            const Rules& rules, const std::vector<SSMLInfo>* ssml, Classifiers* classifiers, Alignment& alignment);
};

}  // namespace vyn::tts::Putonghua
