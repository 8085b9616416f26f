#include "dictionary_fuzz.h"

#include "front-japan/jk_front_end.h"

#include <zstd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace e2efuzz {

int dictionaryContentInput(const std::uint8_t* data, std::size_t size, char language, const char* text) {
    // The analysers' lines (standard output); a refused load's one line stays on standard error beside
    // the fuzzer's reports.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    std::vector<char> frame(ZSTD_compressBound(size));
    const std::size_t n = ZSTD_compress(frame.data(), frame.size(), data, size, 1);
    if (ZSTD_isError(n)) return 0;
    frame.resize(n);  // an exact-size copy, so that any read past its end is caught
    std::unique_ptr<tts::FrontEnd> front = frontjk::makeJapaneseKoreanFrontEnd(tts::Cursor(frame.data(), n), language);
    if (!front) return 0;
    std::vector<std::string> labels;
    front->analyze(text, language, labels);
    if (labels.empty()) __builtin_trap();  // even silence has its labels
    return 0;
}

}  // namespace e2efuzz
