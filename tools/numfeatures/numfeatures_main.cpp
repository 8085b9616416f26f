// ttsengine-numfeatures: the predicates the number classifier "number1" is given for every digit
// string of a text, built by the normaliser's own feature code, for the number trainer.
//
// Reads UTF-8 lines from standard input. Each line is cut into text pieces by the built-in symbol
// rules (or the texts given with --symbols and --rules, as a voice's front model carries them), as the
// normaliser cuts it (digits, letters and ASCII signs are folded to full width first); for every piece
// of type "number" or "numberX" it prints one line:
//   LINE <TAB> OFFSET <TAB> TEXT <TAB> FORMAT <TAB> PREDICATE <TAB> PREDICATE ...
// LINE counts input lines from 1, OFFSET is the piece's first character within the line (in
// characters), TEXT the piece as written (full width), FORMAT the format the interpret rules choose
// for it ("none": the classifier's to decide), and the predicates are those of a classified piece of the type "numberX": the window
// features and the plain-number features, in the order the classifier receives them. Predicates that
// hold a TAB or a line feed are left out. Lines with no digit string print nothing.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "front/tn/builtin_normalization_rules.h"
#include "front/tn/builtin_rule_texts.h"
#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/gen_feature.h"
#include "front/tn/text_segment.h"

namespace {

using vyn::tts::Putonghua::CTextPiece;

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

std::wstring foldAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= 0x21 && c <= 0x7E) c = static_cast<wchar_t>(c + 0xFEE0);
    return s;
}

std::vector<std::string> predicates(std::vector<CTextPiece> pieces, size_t index) {
    pieces[index].type = L"numberX";
    pieces[index].format = L"none";
    vyn::tts::Putonghua::Number1TN features;
    features.init_word_lst(pieces, static_cast<int>(index));
    features.GenFeature::init_feat_dict();
    features.init_feat_dict();
    return features.get_contexts();
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

int usage(int code) {
    (code == 0 ? std::cout : std::cerr)
        << "usage: ttsengine-numfeatures [--symbols FILE --rules FILE] < lines\n"
           "  prints the number classifier's predicates for every digit string of each line\n"
           "  --symbols, --rules  symbol-detection and normalisation rule texts instead of the built-in ones\n";
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string symbolText(vyn::tts::Putonghua::builtinSymbolRules());
    std::string ruleText(vyn::tts::Putonghua::builtinNormalizationRules());
    bool ownSymbols = false, ownRules = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") return usage(0);
        if ((a == "--symbols" || a == "--rules") && i + 1 < argc) {
            const std::string path = argv[++i];
            if (!readFile(path, a == "--symbols" ? symbolText : ruleText)) {
                std::cerr << "ttsengine-numfeatures: cannot read " << path << "\n";
                return 1;
            }
            (a == "--symbols" ? ownSymbols : ownRules) = true;
            continue;
        }
        return usage(2);
    }
    if (ownSymbols != ownRules) {
        std::cerr << "ttsengine-numfeatures: --symbols and --rules go together\n";
        return 2;
    }
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    {
        const std::wstring text = vyn::str::mbstowcs(ruleText, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(text);
        rules.initialize(in);
    }
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;
    {
        const std::wstring text = vyn::str::mbstowcs(symbolText, vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(text);
        symbols.initialize(in);
    }
    std::string line;
    std::vector<CTextPiece> pieces;
    size_t lineNo = 0;
    while (std::getline(std::cin, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        vyn::tts::Putonghua::CTextSegment segmenter;
        pieces.clear();
        segmenter.segmentText(foldAscii(vyn::str::mbstowcs(line, vyn::str::eUTF8)), pieces, rules, symbols);
        size_t offset = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const CTextPiece& p = pieces[i];
            if (p.type == L"number" || p.type == L"numberX") {
                const std::wstring format = vyn::tts::Putonghua::CDoNormalization::judgeFormat(rules, pieces, static_cast<int>(i));
                std::string out = std::to_string(lineNo) + '\t' + std::to_string(offset) + '\t' + u8(p.text) + '\t' + u8(format);
                for (const std::string& pr : predicates(pieces, i))
                    if (pr.find_first_of("\t\n") == std::string::npos) out += '\t' + pr;
                std::cout << out << '\n';
            }
            offset += p.text.size();
        }
    }
    return 0;
}
