// Progress and verbose lines, shared by every component so that all messages look alike.
//
// A progress line goes to standard output behind the coloured prefix
//   "\033[1;32m<file>\033[0m,\033[1;31m<function>()\033[0m,\033[1;33m<line>\033[0m: "
// (file as a path from src/), then the message and a newline. A verbose line has the plain prefix
// "<file>,<function>(),<line>:" and is printed only when the host sets sg_log_level to 4 or more.
// Both are written with one stdio call each and flushed, so lines from different threads do not mix.
#pragma once

#include <cstdarg>

// Exported, starts at 0, written only by the host.
extern int sg_log_level;

namespace tts::log {

// The part of a __FILE__ path from "src/" on (the whole path when it has none).
const char* sourcePath(const char* file);

void progress(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void verbose(const char* file, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
void vprogress(const char* file, const char* func, int line, const char* fmt, va_list ap);
void vverbose(const char* file, const char* func, int line, const char* fmt, va_list ap);

inline bool verboseOn() { return sg_log_level >= 4; }

}  // namespace tts::log

#define TTS_LOG(...) ::tts::log::progress(__FILE__, __func__, __LINE__, __VA_ARGS__)
#define TTS_VLOG(...)                                                          \
    do {                                                                       \
        if (::tts::log::verboseOn()) ::tts::log::verbose(__FILE__, __func__, __LINE__, __VA_ARGS__); \
    } while (0)
