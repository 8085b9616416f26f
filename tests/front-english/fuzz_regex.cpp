// Patterns and texts from arbitrary bytes: compiled or refused with an error, matched without a crash.
//
// The matcher backtracks, as the library's own fixed patterns expect: k repetitions over a text of n
// bytes may take about n^(k+1) steps, so a pattern with a dozen stars runs for hours on a short text.
// Inputs stay where that bound is small (at most three repetitions, texts of at most 64 bytes): the
// target looks for crashes and bad reads, not for the cost of patterns the library never compiles.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "front-english/cst_regex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\x01');
    const std::string pattern = bytes.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string("abc 123") : bytes.substr(cut + 1);
    const auto repetitions = std::count_if(pattern.begin(), pattern.end(),
                                           [](char c) { return c == '*' || c == '+' || c == '?'; });
    if (repetitions > 3 || text.size() > 64) return 0;
    cst_regex* r = nullptr;
    if (!cst_protect([&] { r = hs_regcomp(pattern.c_str()); })) return 0;
    cst_protect([&] { cst_regex_match(r, text.c_str()); });
    hs_regdelete(r);
    cst_regex_match(cst_rx_double, text.c_str());
    cst_regex_match(digits2dash, text.c_str());
    return 0;
}
