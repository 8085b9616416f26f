// Plain-text segmentation: symbol runs found by the symbol-detection rules, each cut into its longest
// classifiable prefixes.
#include "front/tn/text_segment.h"

#include "front/tn/do_normalization.h"
#include "front/tn/symbol_detect.h"

namespace vyn::tts::Putonghua {

namespace {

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
    while (pos < size) {
        vyn::RegExp::match_result m;
        if (!symbols.compiled() || !symbols.match(text.c_str() + pos, &m)) {
            CTextPiece plain;
            plain.text = text.substr(pos);
            out.push_back(std::move(plain));
            return;
        }
        const size_t s = static_cast<size_t>(m.substart(0));
        size_t k = static_cast<size_t>(m.sublength(0));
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
        bool classified = false;
        while (k > 0) {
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
