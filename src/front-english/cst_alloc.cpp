/*
 * Wraps the C allocator so that a failed request leaves by the exception thrown in cst_fatal,
 * which spares callers a null test.
 */
#include "front-english/cst_alloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void* cst_safe_alloc(int32_t size) {
    if (size < 0) cst_fatal("alloc: asked for negative size %d\n", size);
    // Size 0 asks for one byte, because calloc may answer 0 bytes with null, which would look like
    // exhausted memory.
    void* p = std::calloc(size == 0 ? 1 : static_cast<size_t>(size), 1);
    if (!p) cst_fatal("alloc: can't alloc %d bytes\n", size);
    return p;
}

void* cst_safe_calloc(int32_t size) { return cst_safe_alloc(size); }

// Bytes gained by growing are not zeroed, unlike a fresh block. On failure the old block stays
// allocated.
void* cst_safe_realloc(void* p, int32_t size) {
    if (!p) return cst_safe_alloc(size);
    if (size < 0) cst_fatal("CST_REALLOC failed for %d bytes\n", size);
    void* q = std::realloc(p, size == 0 ? 1 : static_cast<size_t>(size));
    if (!q) cst_fatal("CST_REALLOC failed for %d bytes\n", size);
    return q;
}

void cst_free(void* p) { std::free(p); }

int cst_errmsg(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int n = std::vfprintf(stderr, format, ap);
    va_end(ap);
    return n;
}

void cst_fatal(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::fputs(buf, stderr);
    std::fflush(stderr);
    throw cst_fatal_error(buf);
}
