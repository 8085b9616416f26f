// Compiles and matches arbitrary patterns against arbitrary texts.
// Input: one flag byte (bit 0: ignore case), the pattern, a zero byte, the text. Bytes of 0x80 and
// above stand for CJK characters so that long bracket ranges and wide literals are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "front/tn/engine/cmn/regexp.h"

namespace {

std::wstring widen(const uint8_t* p, size_t n) {
    std::wstring s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) s += p[i] < 0x80 ? static_cast<wchar_t>(p[i]) : static_cast<wchar_t>(0x4E00 + p[i] * 64);
    return s;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool ignoreCase = data[0] & 1;
    size_t split = 1;
    while (split < size && data[split] != 0) ++split;
    const std::wstring pattern = widen(data + 1, split - 1);
    const std::wstring text = split < size ? widen(data + split + 1, size - split - 1) : std::wstring();

    vyn::RegExp::regexp re(pattern.c_str(), ignoreCase);
    vyn::RegExp::match_result r;
    const bool found = re.match(text.c_str(), &r);
    check(re.compiled() || !found);
    if (!found) {
        check(r.substrings() == 0);
        return 0;
    }
    const int len = static_cast<int>(text.size());
    check(r.substrings() >= 1 && r.substrings() <= 79);
    for (int i = 0; i < r.substrings(); ++i) {
        const int start = r.substart(i);
        const int n = r.sublength(i);
        check(start >= 0 && start <= len && n >= 0 && start + n <= len);
    }
    check(r.substart(r.substrings()) == -1 && r.sublength(r.substrings()) == 0);

    const vyn::RegExp::regexp copy(re);
    vyn::RegExp::match_result again;
    check(copy.match(text.c_str(), &again));
    check(again.substrings() == r.substrings() && again.substart(0) == r.substart(0) &&
          again.sublength(0) == r.sublength(0));
    return 0;
}
