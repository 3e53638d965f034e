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

// Items come from `next(i)`, which returns false when there are no more; it
// is called for i = 0, 1, 2 ... one call at a time and may block (reading a
// pipe), while finished results keep being emitted. `job(i)` runs on one of
// `workers` threads (with one worker, on the calling thread; with fewer when
// the system refuses threads, down to the calling thread alone); `emit(i,
// result)` runs on the calling thread, in order of i. An exception from
// `next`, `job` or `emit` stops the run: the workers finish their items, and
// it is thrown again here.
void RunOrderedStream(int workers, const std::function<bool(std::size_t)>& next,
                      const std::function<JobResult(std::size_t)>& job,
                      const std::function<void(std::size_t, JobResult&)>& emit);

// The same for the items 0 .. count-1.
void RunOrdered(std::size_t count, int workers, const std::function<JobResult(std::size_t)>& job,
                const std::function<void(std::size_t, JobResult&)>& emit);

}  // namespace kx::cli
