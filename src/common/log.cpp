/*
 * Turns a printf-style format and its arguments into one finished line and writes it to standard
 * error. The progress and verbose entry points only open the argument list; the v-forms test the
 * level in sg_log_level, expand the message, wrap it in its prefix and pass the whole line to one
 * write. The level is tested before formatting, so a silenced call costs no string work here.
 */
#include "common/log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int sg_log_level = 0;

namespace tts::log {

const char* sourcePath(const char* file) {
    if (!file) return "";
    const char* best = nullptr;
    // Keeps the last match that starts a path component, so "/a/src/b/src/common/log.cpp" gives
    // "src/common/log.cpp", while "/a/mysrc/x.cpp" has no match and comes back whole.
    for (const char* p = std::strstr(file, "src/"); p; p = std::strstr(p + 1, "src/")) {
        if (p == file || p[-1] == '/') best = p;
    }
    return best ? best : file;
}

namespace {

std::string format(const char* fmt, va_list ap) {
    if (!fmt) return std::string();
    // Measuring the length consumes an argument list, so it runs on a copy and leaves ap for the
    // real formatting below.
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    // One byte more than the text, because vsnprintf also writes a terminating zero; the resize
    // then drops it.
    std::string body(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&body[0], body.size(), fmt, ap);
    body.resize(static_cast<size_t>(n));
    return body;
}

void write(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace

std::string progressLine(const char* file, const char* func, int line, std::string_view message, bool colour) {
    const std::string number = std::to_string(line);
    std::string out;
    out.reserve(message.size() + 96);
    out += colour ? "\033[1;32m" : "";
    out += sourcePath(file);
    out += colour ? "\033[0m,\033[1;31m" : ",";
    out += func ? func : "";
    out += colour ? "()\033[0m,\033[1;33m" : "(),";
    out += number;
    out += colour ? "\033[0m: " : ": ";
    out += message;
    out += '\n';
    return out;
}

std::string verboseLine(const char* file, const char* func, int line, std::string_view message) {
    std::string out(sourcePath(file));
    out += ',';
    out += func ? func : "";
    out += "(),";
    out += std::to_string(line);
    out += ':';
    out += message;
    out += '\n';
    return out;
}

void vprogress(const char* file, const char* func, int line, const char* fmt, va_list ap) {
    if (!progressOn()) return;
    write(progressLine(file, func, line, format(fmt, ap), stderrIsTerminal()));
}

void vverbose(const char* file, const char* func, int line, const char* fmt, va_list ap) {
    if (!verboseOn()) return;
    write(verboseLine(file, func, line, format(fmt, ap)));
}

void progress(const char* file, const char* func, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprogress(file, func, line, fmt, ap);
    va_end(ap);
}

void verbose(const char* file, const char* func, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vverbose(file, func, line, fmt, ap);
    va_end(ap);
}

}  // namespace tts::log
