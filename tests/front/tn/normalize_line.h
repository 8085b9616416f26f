// Reading a whole line as the normaliser does, for tests: the ASCII fold, plain segmentation with
// the built-in rules, and the reading of every typed piece.
#pragma once

#include <string>
#include <vector>

#include "fold.h"
#include "front/tn/builtin_normalization_rules.h"
#include "front/tn/builtin_rule_texts.h"
#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/text_segment.h"

namespace tn_test {

struct BuiltinRules {
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;

    BuiltinRules() {
        const std::wstring n = vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinNormalizationRules()),
                                                  vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(n);
        rules.initialize(in);
        const std::wstring s =
            vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinSymbolRules()), vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> sin(s);
        symbols.initialize(sin);
    }

    static const BuiltinRules& get() {
        static const BuiltinRules instance;
        return instance;
    }
};

// The pieces of a line (folded), each typed piece read.
inline std::vector<vyn::tts::Putonghua::CTextPiece> readPieces(const std::wstring& line) {
    const BuiltinRules& b = BuiltinRules::get();
    vyn::tts::Putonghua::CTextSegment segmenter;
    std::vector<vyn::tts::Putonghua::CTextPiece> pieces;
    segmenter.segmentText(fold(line), pieces, b.rules, b.symbols);
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!pieces[i].type.empty())
            vyn::tts::Putonghua::CDoNormalization::transform(b.rules, pieces, static_cast<int>(i), false);
    return pieces;
}

// The spoken form of a line: readings of typed pieces, plain pieces as they stand.
inline std::wstring readLine(const std::wstring& line) {
    std::wstring out;
    for (const auto& p : readPieces(line)) out += p.type.empty() ? p.text : p.reading;
    return out;
}

}  // namespace tn_test
