// Normalises arbitrary text, plain and as SSML, with the built-in rules: the pieces must give the
// text back and every typed piece must be read without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_text.h"
#include "normalize_line.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    const std::wstring text = tn_fuzz::decode(data, size);
    const auto& b = tn_test::BuiltinRules::get();

    std::vector<vyn::tts::Putonghua::CTextPiece> pieces = tn_test::readPieces(text);
    std::wstring joined;
    for (const auto& p : pieces) joined += p.text;
    check(joined == tn_test::fold(text));

    vyn::xml::CSSMLDocument document;
    document.parse(text.c_str());
    vyn::tts::Putonghua::CTextSegment segmenter;
    std::vector<vyn::tts::Putonghua::CTextPiece> ssml;
    if (segmenter.process(&document, ssml, b.rules, b.symbols) == 0) {
        size_t characters = 0;
        for (const auto& p : ssml) characters += p.text.size();
        check(characters == segmenter.charInfos.size());
        for (size_t i = 0; i < ssml.size(); ++i)
            if (!ssml[i].type.empty())
                vyn::tts::Putonghua::CDoNormalization::transform(b.rules, ssml, static_cast<int>(i), false);
    }
    return 0;
}
