// The count of live text analysers of every language (the Mandarin driver and the Japanese/Korean
// front end together). The English front end runs while the count is above zero: the first analyser
// starts it, the last one to go frees it.
#pragma once

namespace front {

// Counts a new analyser; the first one starts the English front end (initeng_new(eng) when `eng` is not
// null, else InitEng()). When starting throws, nothing is counted and the exception leaves.
void count_analyser(const char* eng);

// Uncounts an analyser; the last one frees the English front end. Throws nothing.
void uncount_analyser() noexcept;

// The live count (for tests).
int analyser_count();

}  // namespace front
