// Runs a job per item on a pool of worker threads and hands the results to
// the caller in item order, each as soon as it and all before it are done.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kx::cli {

// How far workers may run ahead of the output, in results per worker, so a
// slow file early in the list cannot make finished results pile up in memory.
inline constexpr std::size_t MaxAheadPerWorker = 64;

struct JobResult {
    std::string text;  // what is written for the item
    bool ok = true;
};

// Calls `job(i)` for i = 0 .. count-1 on `workers` threads (the calling
// thread only writes), and `emit(i, result)` on the calling thread in order.
void RunOrdered(std::size_t count, int workers, const std::function<JobResult(std::size_t)>& job,
                const std::function<void(std::size_t, JobResult&)>& emit);

}  // namespace kx::cli
