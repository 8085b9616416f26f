// Plain-text segmentation: symbol runs found by the symbol-detection rules, each cut into its longest
// classifiable prefixes.
#include "front/tn/text_segment.h"

#include <algorithm>

#include "front/tn/do_normalization.h"
#include "front/tn/symbol_detect.h"

namespace vyn::tts::Putonghua {

namespace {

// Classifying a run tries ever shorter prefixes of it, and a run that no prefix of classifies is
// tried again from its next character, so the work grows with the cube of a run's length. Runs are
// therefore examined in stretches of at most kMaxRun characters (longer runs are rare in real text:
// no expression of the rules is that long), and once the classification work of one text exceeds a
// generous allowance, the rest of the text is examined in short stretches tried whole only, so that
// no text can make segmentation take more than linear time.
constexpr size_t kMaxRun = 256;
constexpr size_t kWorkPerCharacter = 64;
constexpr size_t kBaseWork = 1 << 16;
constexpr size_t kWorkPerTry = 64;  // what one classification costs besides its length
constexpr size_t kShortRun = 32;
constexpr int kShortTries = 1;

bool isFullWidthAlnum(wchar_t c) {
    return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

}  // namespace

void CTextSegment::segmentText(const std::wstring& text, std::vector<CTextPiece>& out,
                               const NNormalization::CNormalizationRules& rules,
                               const NSymbol::CSymbolDetectRules& symbolRules) {
    out.clear();
    detectSymbols(text, out, symbolRules);
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].format.empty() && !out[i].type.empty())
            out[i].format = CDoNormalization::judgeFormat(rules, out, static_cast<int>(i));
}

void CTextSegment::detectSymbols(const std::wstring& text, std::vector<CTextPiece>& out,
                                 const NSymbol::CSymbolDetectRules& symbolRules) {
    const vyn::cmn::CRegexp& symbols = symbolRules.getRegexp(L"REGEXP_ALLSYMBOL", 0);
    const size_t size = text.size();
    size_t pos = 0;  // the rest of the text starts here
    std::wstring candidate;
    const size_t allowance = kBaseWork + kWorkPerCharacter * size;
    size_t work = 0;
    // The run found last, by absolute positions: what is left of it after a piece was taken from its
    // front is the run the expression finds again, so it is not searched for a second time.
    size_t runEnd = 0;
    while (pos < size) {
        size_t s = 0;
        size_t length = 0;
        if (pos < runEnd) {
            length = runEnd - pos;
        } else {
            vyn::RegExp::match_result m;
            if (!symbols.compiled() || !symbols.match(text.c_str() + pos, &m)) {
                CTextPiece plain;
                plain.text = text.substr(pos);
                out.push_back(std::move(plain));
                return;
            }
            s = static_cast<size_t>(m.substart(0));
            length = static_cast<size_t>(m.sublength(0));
            runEnd = pos + s + length;
        }
        if (pos + s >= size) {
            // An empty match at the very end: what is left is plain text.
            CTextPiece plain;
            plain.text = text.substr(pos);
            out.push_back(std::move(plain));
            return;
        }
        if (s > 0) {
            CTextPiece plain;
            plain.text = text.substr(pos, s);
            out.push_back(std::move(plain));
        }
        const bool constrained = work > allowance;
        size_t k = std::min(length, constrained ? kShortRun : kMaxRun);
        int tries = constrained ? kShortTries : -1;
        bool classified = false;
        while (k > 0 && tries != 0) {
            if (tries > 0) --tries;
            work += k + kWorkPerTry;
            candidate.assign(text, pos + s, k);
            CTextPiece piece;
            CSymbolDetect::detectFormat(symbolRules, candidate, piece.type, piece.format, piece.mode);
            if (!piece.type.empty()) {
                piece.text = candidate;
                out.push_back(std::move(piece));
                pos += s + k;
                classified = true;
                break;
            }
            if (isFullWidthAlnum(candidate.back())) {
                while (k > 0 && isFullWidthAlnum(candidate[k - 1])) --k;
            } else {
                --k;
            }
        }
        if (classified) continue;
        // Nothing of the run is classified (or the match was empty): its first character alone.
        CTextPiece symbol;
        symbol.text.assign(1, text[pos + s]);
        symbol.type = L"symbol";
        out.push_back(std::move(symbol));
        pos += s + 1;
    }
}

void CTextSegment::clear() {
    pieces.clear();
    current = CTextPiece();
    tagStack.clear();
    charInfos.clear();
}

}  // namespace vyn::tts::Putonghua
