// Runs a function on a thread with a small stack, so that a recursion over deep input overflows
// there even when the test's own data is only moderately deep.
#pragma once

#include <pthread.h>

#include <functional>

namespace tts::test {

inline bool runOnSmallStack(const std::function<void()>& fn, size_t stackBytes = 256 * 1024) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    auto* arg = const_cast<std::function<void()>*>(&fn);
    const int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            (*static_cast<std::function<void()>*>(p))();
            return nullptr;
        },
        arg);
    pthread_attr_destroy(&attr);
    if (rc != 0) return false;
    pthread_join(thread, nullptr);
    return true;
}

}  // namespace tts::test
