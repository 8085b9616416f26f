// Memory and message routines used by every HTS_ routine of the HMM engine. Nothing here ends the
// process: errors are written to standard error and the caller gets its failure value.
#pragma once

#include <cstddef>

namespace tts::hts {

// "\nWarning: " (code < 1) or "\nError: " (code >= 1), then the formatted message, on standard error.
void HTS_error(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Zero-filled block; null (with a message) when none can be had or count * size overflows.
void* HTS_calloc(size_t count, size_t size);
void HTS_free(void* p);
char* HTS_strdup(const char* s);
// Row-pointer array over one zeroed block of rows x cols floats; null on failure.
float** HTS_alloc_matrix(int rows, int cols);
void HTS_free_matrix(float** m, int rows);

// Typed convenience over HTS_calloc.
template <class T>
T* HTS_calloc_n(size_t count) {
    return static_cast<T*>(HTS_calloc(count, sizeof(T)));
}

}  // namespace tts::hts
