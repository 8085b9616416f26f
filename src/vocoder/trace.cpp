/*
 * Formats printf-style messages into a fixed buffer and passes them to one verbose printer, which
 * puts source path, function and line in front. traceLine also copies the bare message to a debug
 * file, so it formats even when verbose output is off, whereas timingLine returns before
 * formatting.
 */
#include "vocoder/trace.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "common/log.h"

namespace voc {

namespace {

std::string pathWithoutExtension(const char* file) {
    std::string path = ::tts::log::sourcePath(file);
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot counts only after the last slash: "src/vocoder/trace.cpp" loses ".cpp", while "a.b/c"
    // stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path;
}

void printVerbose(const char* file, const char* func, int line, const char* msg) {
    if (!::tts::log::verboseOn()) return;
    const std::string path = pathWithoutExtension(file);
    std::string out;
    out.reserve(64 + std::strlen(msg));
    char head[512];
    // Only the prefix is cut at 511 characters; the message is appended separately and stays
    // complete.
    std::snprintf(head, sizeof head, "%s,%s(),%d:", path.c_str(), func, line);
    out = head;
    out += msg;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void traceLine(const char* file, const char* func, int line, std::FILE* debug, bool flush, const char* fmt, ...) {
    char msg[1024] = {};
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    printVerbose(file, func, line, msg);
    if (debug) {
        std::fprintf(debug, "%s\n", msg);
        if (flush) std::fflush(debug);
    }
}

void timingLine(const char* file, const char* func, int line, const char* fmt, ...) {
    if (!::tts::log::verboseOn()) return;
    char msg[1024] = {};
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    printVerbose(file, func, line, msg);
}

}  // namespace voc
