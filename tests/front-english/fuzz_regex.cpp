// Patterns and texts from arbitrary bytes: compiled or refused with an error, matched without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front-english/cst_regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\x01');
    const std::string pattern = bytes.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string("abc 123") : bytes.substr(cut + 1);
    cst_regex* r = nullptr;
    if (!cst_protect([&] { r = hs_regcomp(pattern.c_str()); })) return 0;
    cst_protect([&] { cst_regex_match(r, text.c_str()); });
    hs_regdelete(r);
    cst_regex_match(cst_rx_double, text.c_str());
    cst_regex_match(digits2dash, text.c_str());
    return 0;
}
