// Memory held back for the moment the system refuses more (a limit such as
// `ulimit -v`), so that the file being analysed still gets its record.
//
// kestrix-cli replaces the global operator new. When the system has no more
// memory, the analysis gets std::bad_alloc as usual, but the clean-up that
// follows (unwinding, and the JSON library's destructors, which allocate and
// may not throw) and the error record are served from a block set aside for
// each thread at start. Record building runs "quiet": a small request the
// system refuses is served from the block instead of failing, because
// records are freed by destructors that may not throw.
//
// Only the kestrix-cli executable links this; the library that the Python
// module and the tests share keeps the ordinary allocator.
#pragma once

#include <cstddef>

namespace kx::cli {

// Sets aside a block for each of `threads` threads (workers and the calling
// thread). Without it (or when it cannot be had) a refused request fails as
// usual.
// Under a limit on address space it also makes the threads share one heap.
void ReserveMemoryForThreads(int threads);

// How many of `wanted` workers to start: under a limit on address space
// (ulimit -v) no more than the limit has room for, each thread's stack
// counted; at least one.
int WorkersWithinAddressLimit(int wanted);

// While one exists on a thread, a small request that the system refuses is
// served from the thread's block rather than failing.
class QuietAllocations {
public:
    QuietAllocations();
    ~QuietAllocations();
    QuietAllocations(const QuietAllocations&) = delete;
    QuietAllocations& operator=(const QuietAllocations&) = delete;
};

// True once a request on this thread was refused since the last call; clears it.
bool TakeMemoryRanShort();

}  // namespace kx::cli
