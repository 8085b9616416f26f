// Decimal numbers inside feature strings and print forms, read the way the C library's atoi reads
// them (blanks, a sign, digits, stop at anything else) but without overflow.
#pragma once

#include <string_view>

namespace njd {

int parse_int(std::string_view text);

}  // namespace njd
