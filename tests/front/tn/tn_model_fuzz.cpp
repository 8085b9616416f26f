// Reads arbitrary normalisation blocks: either the bytes as a whole block, or small rule texts that
// leave numbers to the classifiers followed by arbitrary classifier records. A block that the reader
// accepts must normalise a text with ambiguous numbers and keep the alignment in step with the output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "front/tn/engine/cmn/str.h"
#include "front/tn/tn_model.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

const char* const kVersions[] = {"v0.5.0", "v1.0.0", "v2.0.0", "v3.0.0", "v3.1.0"};

const char* const kSymbols =
    "CHINESE_CHARACTER\t\"一-龻㐀-䶵豈-龎\"\n"
    "CHINESE_CHARACTERS\t\"^[{CHINESE_CHARACTER}]+\"\n"
    "ALLSYMBOL\t\"([^{CHINESE_CHARACTER}])+\"\n"
    "CLOCK\t\"^[０-９]+：[０-９]+$\"\n"
    "SLASHED\t\"^[０-９]+[／－][０-９]+$\"\n"
    "DIGITS\t\"^[０-９]+$\"\n"
    "REGEXP_ALLSYMBOL\t\"{ALLSYMBOL}\"\n"
    "REGEXP_STRICT {\n"
    "CLOCK\t\"timeME\"\t\"none\"\n"
    "SLASHED\t\"dateyma\"\t\"none\"\n"
    "DIGITS\t\"numberX\"\t\"none\"\n"
    "CHINESE_CHARACTERS\t\"\"\t\"\"\n"
    "}\n";

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const char* version = kVersions[(data[0] & 0x7f) % 5];
    std::string block;
    if (data[0] & 0x80) {
        block.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    } else {
        const std::string symbols(kSymbols);
        put32(block, static_cast<uint32_t>(symbols.size()));
        block += symbols;
        put32(block, 0);
        block.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    }
    tts::Cursor cursor(block);
    tn::tn_model model(&cursor, version);
    check(model.ok() == cursor.ok());
    if (!model.ok()) return 0;
    check(cursor.position() <= block.size());

    std::string text = "比分３：１共２５人２０１１／１２月";
    std::vector<std::pair<wchar_t, int>> alignment;
    for (wchar_t c : vyn::str::mbstowcs(text, vyn::str::eUTF8)) alignment.emplace_back(c, static_cast<int>(alignment.size()));
    std::string out;
    std::vector<core_type::norm_piece> pieces;
    model.tn(text, out, pieces, alignment);
    check(alignment.size() == vyn::str::mbstowcs(out, vyn::str::eUTF8).size());
    return 0;
}
