// Numbers written with group commas or a decimal point, which the analyser cuts into several
// morphemes ("12" "," "345"; "3" "." "14"), put back together before they are read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Krfront {

// How many morphemes from `first` on make one written number, and their surfaces put together in
// `joined` (the last one's word-end blank kept). A digit morpheme (tag SN, digits only) followed,
// with no word-end between them, by
//   - a chain of "," and digit morphemes in which the first has one to three digits and no leading
//     0 and every later one exactly three ("1,000,000"), and/or
//   - one "." and a digit morpheme that no further "." and digits follow ("3.14", "1,234.5"),
// is one number. A comma chain with any other group ("1,2,3", "153,75") is a list and stays as it is,
// and so does a chain of points ("1.2.4"), a separator with a word end on either side ("3. 14",
// "1, 234"), and a digit morpheme inside such a chain. Gives 1 (and leaves `joined` alone) for every
// morpheme that starts no joined number; `first` must index a morpheme.
std::size_t written_number(const std::vector<std::string>& surfaces, const std::vector<std::string>& tags,
                           std::size_t first, std::string& joined);

}  // namespace Krfront
