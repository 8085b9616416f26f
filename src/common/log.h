// Progress and verbose lines, shared by every component so that all messages look alike.
//
// Both kinds go to standard error, so that a host writing audio or data to standard output gets none
// of them mixed in. A progress line has the prefix
//   "<file>,<function>(),<line>: "
// (file as a path from src/), coloured as
//   "\033[1;32m<file>\033[0m,\033[1;31m<function>()\033[0m,\033[1;33m<line>\033[0m: "
// only when standard error is a terminal, then the message and a newline. A verbose line has the plain
// prefix "<file>,<function>(),<line>:" and is printed only when the host sets sg_log_level to 4 or
// more. A negative sg_log_level silences both. Each line is written with one call, so lines from
// different threads do not mix.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// Exported from libttsengine.so (default visibility), starts at 0, written only by the host.
extern __attribute__((visibility("default"))) int sg_log_level;

namespace tts::log {

// The part of a __FILE__ path from "src/" on (the whole path when it has none).
const char* sourcePath(const char* file);

// The whole progress line (newline included) as it is written, with or without the colour codes.
std::string progressLine(const char* file, const char* func, int line, std::string_view message, bool colour);
// The whole verbose line (newline included).
std::string verboseLine(const char* file, const char* func, int line, std::string_view message);

void progress(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void verbose(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void vprogress(const char* file, const char* func, int line, const char* fmt, va_list ap);
void vverbose(const char* file, const char* func, int line, const char* fmt, va_list ap);

inline bool progressOn() { return sg_log_level >= 0; }
inline bool verboseOn() { return sg_log_level >= 4; }

}  // namespace tts::log

#define TTS_LOG(...) ::tts::log::progress(__FILE__, __func__, __LINE__, __VA_ARGS__)
#define TTS_VLOG(...)                                                          \
    do {                                                                       \
        if (::tts::log::verboseOn()) ::tts::log::verbose(__FILE__, __func__, __LINE__, __VA_ARGS__); \
    } while (0)
