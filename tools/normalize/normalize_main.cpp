// ttsengine-normalize [--pieces] [--rules FILE] [--t2s [FILE]] [--front FILE]
//
// Reads UTF-8 lines from standard input and prints one line per input line: its spoken form, the
// readings of the typed pieces with the plain text between them. Digits, letters and ASCII signs are
// folded to full width first, as the driver's character converter does.
//   --pieces      print every piece instead: text, type, format and reading, one piece per line,
//                 with an empty line after each input line
//   --rules FILE  read the normalisation rules from FILE (UTF-8) instead of the built-in ones; the
//                 parser's messages go to standard error and make the program exit with status 2
//   --t2s [FILE]  apply a character converter first: the one read from FILE (a converter block),
//                 else the front model's, else the built-in conversion table with every ideograph
//                 taken as readable
//   --front FILE  read the front model container FILE: its normalisation rules and number
//                 classifiers are used (--rules still replaces its normalisation rules), and its
//                 converter, with its pronunciation dictionary deciding which ideographs are kept
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/cursor.h"
#include "front/tn/builtin_normalization_rules.h"
#include "front/tn/builtin_rule_texts.h"
#include "front/tn/do_normalization.h"
#include "front/tn/engine/cmn/cmn_charstream.h"
#include "front/tn/engine/cmn/str.h"
#include "front/tn/t2s_model.h"
#include "front/tn/text_normalize.h"
#include "front/tn/text_segment.h"
#include "front_model.h"
#include "writers/t2s_block_writer.h"

namespace {

using vyn::tts::Putonghua::CDoNormalization;
using vyn::tts::Putonghua::CTextPiece;
using vyn::tts::Putonghua::CTextSegment;

bool readFile(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Parses the rule text; returns what the parser wrote on standard error.
std::string parseCapturingMessages(const std::string& utf8,
                                   vyn::tts::Putonghua::NNormalization::CNormalizationRules& rules) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = capture != nullptr ? dup(STDERR_FILENO) : -1;
    if (saved >= 0) dup2(fileno(capture), STDERR_FILENO);
    const std::wstring text = vyn::str::mbstowcs(utf8, vyn::str::eUTF8);
    vyn::cmn::inputcharstream<wchar_t> in(text);
    rules.initialize(in);
    std::string messages;
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::rewind(capture);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) messages.append(buffer, n);
    }
    if (capture != nullptr) std::fclose(capture);
    return messages;
}

std::wstring foldAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= 0x21 && c <= 0x7E) c = static_cast<wchar_t>(c + 0xFEE0);
    return s;
}

std::string u8(const std::wstring& s) { return vyn::str::wcstombs(s, vyn::str::eUTF8); }

constexpr const char* kUsage =
    "usage: ttsengine-normalize [--pieces] [--rules FILE] [--t2s [FILE]] [--front FILE] [--] [TEXT...]\n"
    "  Normalises TEXT (several arguments are joined with blanks), or each line of standard input\n"
    "  without any, and prints the spoken form of each line (--pieces: every text piece first).\n";

int usageError(const std::string& message) {
    std::cerr << "ttsengine-normalize: " << message << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool printPieces = false;
    const char* rulesPath = nullptr;
    const char* t2sPath = nullptr;
    const char* frontPath = nullptr;
    bool convert = false;
    bool haveText = false;
    bool optionsEnded = false;
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            text += (haveText ? " " : "") + arg;
            haveText = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--pieces") {
            printPieces = true;
        } else if (arg == "--rules") {
            if (i + 1 >= argc) return usageError("--rules needs a file");
            rulesPath = argv[++i];
        } else if (arg == "--t2s") {
            convert = true;
            // An optional table file: the next argument when it is not an option. Give TEXT after --
            // when the conversion uses the built-in table.
            if (i + 1 < argc && argv[i + 1][0] != '-') t2sPath = argv[++i];
        } else if (arg == "--front") {
            if (i + 1 >= argc) return usageError("--front needs a file");
            frontPath = argv[++i];
        } else {
            return usageError("unknown option " + arg);
        }
    }

    tts::tools::FrontModel front;
    if (frontPath != nullptr) {
        std::string bytes;
        if (!readFile(frontPath, bytes)) {
            std::cerr << "ttsengine-normalize: cannot read " << frontPath << "\n";
            return 1;
        }
        std::string error;
        if (!tts::tools::readFrontModel(bytes, front, error)) {
            std::cerr << "ttsengine-normalize: " << frontPath << ": " << error << " is cut short or inconsistent\n";
            return 1;
        }
    }

    std::string ruleText(vyn::tts::Putonghua::builtinNormalizationRules());
    if (rulesPath != nullptr && !readFile(rulesPath, ruleText)) {
        std::cerr << "ttsengine-normalize: cannot read " << rulesPath << "\n";
        return 1;
    }
    vyn::tts::Putonghua::NNormalization::CNormalizationRules rules;
    const std::string messages = parseCapturingMessages(ruleText, rules);
    if (!messages.empty()) {
        std::cerr << messages;
        return 2;
    }
    vyn::tts::Putonghua::NSymbol::CSymbolDetectRules symbols;
    {
        const std::wstring text =
            vyn::str::mbstowcs(std::string(vyn::tts::Putonghua::builtinSymbolRules()), vyn::str::eUTF8);
        vyn::cmn::inputcharstream<wchar_t> in(text);
        symbols.initialize(in);
    }
    // The front model's rules, unless a rule file replaces its normalisation rules.
    const vyn::tts::Putonghua::NNormalization::CNormalizationRules& activeRules =
        front.normaliser && rulesPath == nullptr ? *front.normaliser->norm_rules : rules;
    const vyn::tts::Putonghua::NSymbol::CSymbolDetectRules& activeSymbols =
        front.normaliser ? *front.normaliser->symbol_rules : symbols;
    std::map<std::string, MaxentModel_TN> noClassifiers;
    std::map<std::string, MaxentModel_TN>& classifiers = front.normaliser ? front.normaliser->classifiers : noClassifiers;

    std::unique_ptr<t2s::t2s_model> converter;
    std::string block;
    if (convert && t2sPath == nullptr && front.converter) {
        converter = std::move(front.converter);
    } else if (convert && t2sPath == nullptr) {
        tts::tools::ByteWriter w;
        tts::tools::writeT2sBlock(w, tts::tools::builtinT2sSources());
        const std::vector<char> table = w.take();
        tts::Cursor cursor(table.data(), table.size());
        converter = std::make_unique<t2s::t2s_model>(cursor);
    } else if (t2sPath != nullptr) {
        if (!readFile(t2sPath, block)) {
            std::cerr << "ttsengine-normalize: cannot read " << t2sPath << "\n";
            return 1;
        }
        tts::Cursor cursor(block.data(), block.size());
        converter = std::make_unique<t2s::t2s_model>(cursor);
        if (!converter->ok()) {
            std::cerr << "ttsengine-normalize: " << t2sPath << " holds no usable converter block\n";
            return 1;
        }
    }

    std::istringstream given(text);
    std::istream& input = haveText ? static_cast<std::istream&>(given) : std::cin;
    std::string line;
    std::vector<CTextPiece> pieces;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (converter) line = converter->t2s(line);
        CTextSegment segmenter;
        segmenter.segmentText(foldAscii(vyn::str::mbstowcs(line, vyn::str::eUTF8)), pieces, activeRules,
                              activeSymbols);
        std::string spoken;
        for (size_t i = 0; i < pieces.size(); ++i) {
            CTextPiece& p = pieces[i];
            if (!p.type.empty()) {
                if (!classifiers.empty())
                    vyn::tts::Putonghua::CTextNormalize::classify(pieces, static_cast<int>(i), classifiers);
                CDoNormalization::transform(activeRules, pieces, static_cast<int>(i), false);
            }
            if (printPieces)
                std::cout << u8(p.text) << '\t' << u8(p.type) << '\t' << u8(p.format) << '\t' << u8(p.reading) << '\n';
            else
                spoken += u8(p.type.empty() ? p.text : p.reading);
        }
        std::cout << spoken << '\n';
    }
    return 0;
}
