// Lexicon containers from arbitrary bytes: refused or usable, never a read outside the buffer.
#include <cstddef>
#include <cstdint>

#include "front-english/cst_lexicon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cst_lexicon* lex = cmulex_init_frombuf(data, size);
    if (!lex) return 0;
    const char* const words[] = {"a", "the", "box", "zzzz", "", "\xc3\xa9t\xc3\xa9", "mmmmmmmmmm"};
    for (const char* w : words) {
        cst_protect([&] { delete_val(lex_lookup(lex, w, "n", nullptr)); });
        in_lex(lex, w, nullptr);
    }
    delete_lexicon(lex);
    return 0;
}
