// Runs a batch of independent tasks on a bounded number of threads: the calling thread and at most
// threads - 1 helpers, each taking the next task index until none is left. A helper that cannot be
// started leaves its share to the others (in the end to the calling thread alone). Every thread runs
// its tasks inside a PlWorkerScope, so the layer kernels do not open teams of their own.
#pragma once

#include <cstddef>
#include <functional>

// True when every task returned true. Tasks must not throw.
bool runBoundedTasks(size_t count, int threads, const std::function<bool(size_t)>& task);
