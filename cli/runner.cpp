#include "cli/runner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <new>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace kx::cli {

namespace {

void runOnCallingThread(const std::function<bool(std::size_t)>& next, const std::function<JobResult(std::size_t)>& job,
                        const std::function<void(std::size_t, JobResult&)>& emit) {
    for (std::size_t i = 0; next(i); ++i) {
        JobResult r = job(i);
        emit(i, r);
    }
}

}  // namespace

void RunOrderedStream(int workers, const std::function<bool(std::size_t)>& next,
                      const std::function<JobResult(std::size_t)>& job,
                      const std::function<void(std::size_t, JobResult&)>& emit) {
    if (workers <= 1) {
        runOnCallingThread(next, job, emit);
        return;
    }

    std::mutex input;  // one reader of the item source at a time
    std::mutex m;      // guards everything below
    std::condition_variable resultReady;  // a result arrived, the input ended, or a worker failed
    std::condition_variable roomFree;     // the output moved on, or the run stops
    std::deque<std::optional<JobResult>> slots;  // results of items written .. written + slots.size() - 1
    std::size_t taken = 0;                 // items handed out so far
    std::size_t written = 0;               // items already emitted
    std::optional<std::size_t> total;      // known once the source is exhausted
    std::size_t window = MaxAheadPerWorker * static_cast<std::size_t>(workers);
    std::exception_ptr failure;            // the first exception of a worker or of `emit`: the run stops

    auto stop = [&](std::exception_ptr e) {
        {
            std::lock_guard lock(m);
            if (!failure) failure = e;
        }
        resultReady.notify_all();
        roomFree.notify_all();
    };
    auto worker = [&] {
        try {
            for (;;) {
                std::size_t i;
                {
                    // The source is read outside `m`, so a blocking read never
                    // holds up the output of finished items.
                    std::lock_guard in(input);
                    {
                        std::unique_lock lock(m);
                        roomFree.wait(lock, [&] { return total.has_value() || failure || taken < written + window; });
                        if (total || failure) return;
                        i = taken;
                    }
                    if (!next(i)) {
                        {
                            std::lock_guard lock(m);
                            total = i;
                        }
                        resultReady.notify_all();
                        roomFree.notify_all();
                        return;
                    }
                    std::lock_guard lock(m);
                    taken = i + 1;
                    slots.emplace_back();  // the slot of item i
                }
                JobResult r = job(i);
                {
                    std::lock_guard lock(m);
                    slots[i - written] = std::move(r);
                }
                resultReady.notify_all();
            }
        } catch (...) {
            stop(std::current_exception());
        }
    };

    // As many workers as the system gives threads (a memory limit can refuse
    // some); with none, the calling thread does the work alone.
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w) pool.emplace_back(worker);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (pool.empty()) {
        runOnCallingThread(next, job, emit);
        return;
    }
    {
        std::lock_guard lock(m);
        window = MaxAheadPerWorker * pool.size();
    }

    try {
        for (;;) {
            JobResult r;
            std::size_t i;
            {
                std::unique_lock lock(m);
                resultReady.wait(lock, [&] {
                    return failure || (!slots.empty() && slots.front().has_value()) || (total && written >= *total);
                });
                if (failure || slots.empty() || !slots.front().has_value()) break;  // all written, or stopped
                r = std::move(*slots.front());
                // Popping the slot and counting it go together: workers find
                // their slot at (item - written).
                slots.pop_front();
                i = written++;
            }
            roomFree.notify_all();
            emit(i, r);
        }
    } catch (...) {
        stop(std::current_exception());
    }
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

void RunOrdered(std::size_t count, int workers, const std::function<JobResult(std::size_t)>& job,
                const std::function<void(std::size_t, JobResult&)>& emit) {
    if (count == 0) return;
    if (workers < 1) workers = 1;
    if (static_cast<std::size_t>(workers) > count) workers = static_cast<int>(count);
    RunOrderedStream(workers, [count](std::size_t i) { return i < count; }, job, emit);
}

}  // namespace kx::cli
