/*
 * Threads draw indices from one atomic counter, so no task runs twice, and a false task clears a
 * shared flag without stopping the rest.
 */
#include "front/prosody/task_pool.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "front/prosody/pl_kernels.h"

bool runBoundedTasks(size_t count, int threads, const std::function<bool(size_t)>& task) {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto drain = [&] {
        PlWorkerScope scope;
        for (size_t i; (i = next.fetch_add(1)) < count;)
            if (!task(i)) ok = false;
    };
    std::vector<std::thread> helpers;
    const size_t wanted = threads > 1 ? static_cast<size_t>(threads - 1) : 0;
    // The calling thread drains too: 3 tasks with 8 threads start 2 helpers.
    const size_t helperCount = count > 1 ? std::min(wanted, count - 1) : 0;
    helpers.reserve(helperCount);
    for (size_t h = 0; h < helperCount; ++h) {
        try {
            helpers.emplace_back(drain);
        } catch (const std::system_error&) {
            break;  // the threads we have (at least this one) do the rest
        }
    }
    drain();
    // The helpers use this frame's locals, so they must end before it does.
    for (std::thread& t : helpers) t.join();
    return ok;
}
