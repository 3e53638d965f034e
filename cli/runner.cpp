#include "cli/runner.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kx::cli {

void RunOrdered(std::size_t count, int workers, const std::function<JobResult(std::size_t)>& job,
                const std::function<void(std::size_t, JobResult&)>& emit) {
    if (count == 0) return;
    if (workers < 1) workers = 1;
    if (static_cast<std::size_t>(workers) > count) workers = static_cast<int>(count);

    if (workers == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            JobResult r = job(i);
            emit(i, r);
        }
        return;
    }

    const std::size_t window = MaxAheadPerWorker * static_cast<std::size_t>(workers);
    std::mutex m;
    std::condition_variable resultReady;  // a result arrived
    std::condition_variable roomFree;     // the output moved on
    std::vector<std::optional<JobResult>> slots(count);
    std::size_t next = 0;     // next item to hand to a worker
    std::size_t written = 0;  // items already emitted

    auto worker = [&] {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock lock(m);
                roomFree.wait(lock, [&] { return next >= count || next < written + window; });
                if (next >= count) return;
                i = next++;
            }
            JobResult r = job(i);
            {
                std::lock_guard lock(m);
                slots[i] = std::move(r);
            }
            resultReady.notify_one();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) pool.emplace_back(worker);

    while (written < count) {
        JobResult r;
        {
            std::unique_lock lock(m);
            resultReady.wait(lock, [&] { return slots[written].has_value(); });
            r = std::move(*slots[written]);
            slots[written].reset();
        }
        emit(written, r);
        {
            std::lock_guard lock(m);
            ++written;
        }
        roomFree.notify_all();
    }
    for (auto& t : pool) t.join();
}

}  // namespace kx::cli
