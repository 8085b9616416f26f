#include "htslib/hts_misc.h"

#include "common/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tts::hts {

// The engine's warnings and errors are the library's own progress lines ("Warning: ..." or "Error: ..."),
// so that they go where every other line goes and a negative log level silences them too.
void HTS_error(int code, const char* format, ...) {
    std::string text(code < 1 ? "Warning: " : "Error: ");
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        std::string body(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&body[0], body.size(), format, ap);
        body.resize(static_cast<size_t>(n));
        text += body;
    }
    va_end(ap);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    ::tts::log::progress(__FILE__, "HTS_error", __LINE__, "%s", text.c_str());
}

void* HTS_calloc(size_t count, size_t size) {
    // A request for nothing still yields a distinct block, so that null always means failure.
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (!p) HTS_error(1, "HTS_calloc: Cannot allocate memory.\n");
    return p;
}

void HTS_free(void* p) { std::free(p); }

char* HTS_strdup(const char* s) {
    if (!s) return nullptr;
    const size_t n = std::strlen(s);
    char* p = static_cast<char*>(HTS_calloc(n + 1, 1));
    if (p) std::memcpy(p, s, n);
    return p;
}

float** HTS_alloc_matrix(int rows, int cols) {
    float** m = static_cast<float**>(HTS_calloc(rows > 0 ? static_cast<size_t>(rows) : 1, sizeof(float*)));
    if (!m) return nullptr;
    if (rows < 1) return m;
    const size_t c = cols > 0 ? static_cast<size_t>(cols) : 0;
    float* block = static_cast<float*>(HTS_calloc(static_cast<size_t>(rows) * (c ? c : 1), sizeof(float)));
    if (!block) {
        HTS_free(m);
        return nullptr;
    }
    for (int r = 0; r < rows; ++r) m[r] = block + static_cast<size_t>(r) * c;
    return m;
}

void HTS_free_matrix(float** m, int rows) {
    if (!m) return;
    if (rows > 0) HTS_free(m[0]);
    HTS_free(m);
}

}  // namespace tts::hts
