// A deterministic mixed Chinese/ASCII text of about the given UTF-8 size, with the dates, times,
// numbers and measures the symbol rules look for (full-width digits, as the converter leaves them).
#pragma once

#include <cstddef>
#include <string>

namespace bench_text {

std::wstring mixedText(size_t utf8Bytes);

}  // namespace bench_text
