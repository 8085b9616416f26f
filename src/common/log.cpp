#include "common/log.h"

#include <cstdio>
#include <cstring>
#include <string>

int sg_log_level = 0;

namespace tts::log {

const char* sourcePath(const char* file) {
    if (!file) return "";
    const char* best = nullptr;
    for (const char* p = std::strstr(file, "src/"); p; p = std::strstr(p + 1, "src/")) {
        if (p == file || p[-1] == '/') best = p;
    }
    return best ? best : file;
}

namespace {

void emit(const char* prefixFmt, const char* file, const char* func, int line, const char* fmt, va_list ap) {
    char head[512];
    std::snprintf(head, sizeof head, prefixFmt, sourcePath(file), func ? func : "", line);
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(head);
    if (n > 0) {
        std::string body(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&body[0], body.size(), fmt, ap);
        body.resize(static_cast<size_t>(n));
        out += body;
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void vprogress(const char* file, const char* func, int line, const char* fmt, va_list ap) {
    emit("\033[1;32m%s\033[0m,\033[1;31m%s()\033[0m,\033[1;33m%d\033[0m: ", file, func, line, fmt, ap);
}

void vverbose(const char* file, const char* func, int line, const char* fmt, va_list ap) {
    emit("%s,%s(),%d:", file, func, line, fmt, ap);
}

void progress(const char* file, const char* func, int line, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprogress(file, func, line, fmt, ap);
    va_end(ap);
}

void verbose(const char* file, const char* func, int line, const char* fmt, ...) {
    if (!verboseOn()) return;
    va_list ap;
    va_start(ap, fmt);
    vverbose(file, func, line, fmt, ap);
    va_end(ap);
}

}  // namespace tts::log
