// Trace lines of the vocoder: shown on standard output behind the verbose prefix when the host's log
// level is 4 or more, and written as one line to the debug file when one is set.
#pragma once

#include <cstdio>

namespace voc {

// Formats one message (at most 1023 bytes). The prefix names the source path from src/ without its
// extension. flush: flush the debug file after the line.
void traceLine(const char* file, const char* func, int line, std::FILE* debug, bool flush, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));

// The timing lines of a rendering pass: standard output only, at log level 4 or more.
void timingLine(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace voc
