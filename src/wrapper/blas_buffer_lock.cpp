// Work buffers of the single-threaded OpenBLAS that libttsengine.so carries inside itself.
//
// That build keeps one process-wide table of work buffers for its level-3 products (sgemm) and claims
// a free entry without holding its own lock: two threads that multiply at the same moment can be handed
// the same buffer and then overwrite each other's packed blocks, so a product now and then comes out
// wrong (under load, when a thread is preempted in the middle of the claim, about one product in a
// hundred). The library is linked with every call into the table routed through these functions
// (--wrap), which hold one mutex around the claim and the release: the multiplications themselves run
// in parallel as before.
#include <mutex>

extern "C" {
void* __real_blas_memory_alloc(int position);
void __real_blas_memory_free(void* area);
void* __wrap_blas_memory_alloc(int position);
void __wrap_blas_memory_free(void* area);
}

namespace {
std::mutex& bufferTableMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

extern "C" void* __wrap_blas_memory_alloc(int position) {
    std::lock_guard<std::mutex> lock(bufferTableMutex());
    return __real_blas_memory_alloc(position);
}

extern "C" void __wrap_blas_memory_free(void* area) {
    std::lock_guard<std::mutex> lock(bufferTableMutex());
    __real_blas_memory_free(area);
}
