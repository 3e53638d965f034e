#include "cli/memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include <sys/mman.h>
#else
#include <windows.h>
#endif

namespace kx::cli {

namespace {

// Each thread's block: enough for the destructors of a partly built record
// and for an error record, shared out evenly below a total that a tight
// limit can spare.
constexpr std::size_t ReserveTotal = std::size_t{16} << 20;
constexpr std::size_t SmallestBlock = std::size_t{128} << 10;
constexpr std::size_t LargestBlock = std::size_t{2} << 20;
constexpr int MaxBlocks = 260;  // 256 workers, the calling thread and some room
// A quiet stretch is served only requests up to an eighth of a block, and
// only from its first half: a large request (a long record's text), or one
// that the first half cannot hold, fails as usual and leaves the rest to the
// clean-up that follows.
constexpr std::size_t QuietLargest = 8;
constexpr std::size_t QuietPart = 2;

struct Block {
    std::size_t used = 0;                // bytes handed out since the block was last empty
    std::atomic<std::size_t> live{0};    // pieces not yet freed (any thread may free one)
};

std::byte* g_base = nullptr;
std::size_t g_blockSize = 0;
int g_blocks = 0;
Block g_block[MaxBlocks];
std::atomic<int> g_claimed{0};

thread_local int t_block = -1;  // -1: none claimed yet; -2: none left
thread_local int t_quiet = 0;

std::byte* mapBlocks(std::size_t bytes) {
#ifndef _WIN32
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<std::byte*>(p);
#else
    return static_cast<std::byte*>(::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#endif
}

bool inReserve(const void* p) {
    const auto* b = static_cast<const std::byte*>(p);
    return g_base && b >= g_base && b < g_base + g_blockSize * static_cast<std::size_t>(g_blocks);
}

// A piece of this thread's block from its first `part`-th, or null when it
// has none or no room there.
void* fromBlock(std::size_t n, std::size_t part) {
    if (t_block == -1) {
        const int i = g_claimed.fetch_add(1);
        t_block = i < g_blocks ? i : -2;
    }
    if (t_block < 0) return nullptr;
    Block& b = g_block[t_block];
    if (b.live.load() == 0) b.used = 0;  // only this thread hands out its pieces
    const std::size_t size = (n + 15) & ~std::size_t{15};
    const std::size_t room = g_blockSize / part;
    if (b.used > room || size > room - b.used) return nullptr;
    void* p = g_base + static_cast<std::size_t>(t_block) * g_blockSize + b.used;
    b.used += size;
    b.live.fetch_add(1);
    return p;
}

// (A sanitizer build keeps its own allocator and leaves these two unused.)
[[maybe_unused]] void* allocate(std::size_t n) {
    if (n == 0) n = 1;
    if (void* p = std::malloc(n)) return p;
    // Unwinding after a refusal, or building a record: serve from the block,
    // since destructors that allocate may not fail.
    if (std::uncaught_exceptions() > 0) {
        if (void* p = fromBlock(n, 1)) return p;
    } else if (t_quiet > 0 && n <= g_blockSize / QuietLargest) {
        if (void* p = fromBlock(n, QuietPart)) return p;
    }
    throw std::bad_alloc();
}

[[maybe_unused]] void release(void* p) noexcept {
    if (!p) return;
    if (inReserve(p)) {
        const auto index = static_cast<std::size_t>(static_cast<std::byte*>(p) - g_base) / g_blockSize;
        g_block[index].live.fetch_sub(1);
        return;
    }
    std::free(p);
}

}  // namespace

void ReserveMemoryForThreads(int threads) {
    if (g_base || threads < 1) return;
#if defined(__GLIBC__)
    // Under a limit on address space (ulimit -v) every thread's own heap
    // arena would claim 64 MB of it up front, which leaves too little for
    // mapping the files: all threads then share the one heap.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) ::mallopt(M_ARENA_MAX, 1);
#endif
    const int blocks = threads < MaxBlocks ? threads : MaxBlocks;
    std::size_t size = ReserveTotal / static_cast<std::size_t>(blocks);
    size = size < SmallestBlock ? SmallestBlock : size > LargestBlock ? LargestBlock : size;
    size &= ~std::size_t{15};
    // Under a tight limit a smaller reserve is better than none.
    for (; size >= SmallestBlock / 2; size /= 2) {
        if (std::byte* base = mapBlocks(size * static_cast<std::size_t>(blocks))) {
            g_blockSize = size;
            g_blocks = blocks;
            g_base = base;
            return;
        }
    }
}

int WorkersWithinAddressLimit(int wanted) {
#if defined(__GLIBC__)
    struct rlimit limit {};
    if (wanted <= 1 || ::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    std::size_t stack = std::size_t{8} << 20;
    pthread_attr_t attr;
    if (::pthread_getattr_default_np(&attr) == 0) {
        ::pthread_attr_getstacksize(&attr, &stack);
        ::pthread_attr_destroy(&attr);
    }
    // The stacks may take a quarter of the space; the rest is for the
    // files' bytes and the analyses.
    const auto fit = static_cast<rlim_t>(limit.rlim_cur / 4 / (stack ? stack : 1));
    return fit < 1 ? 1 : fit < static_cast<rlim_t>(wanted) ? static_cast<int>(fit) : wanted;
#else
    return wanted;
#endif
}

QuietAllocations::QuietAllocations() { ++t_quiet; }
QuietAllocations::~QuietAllocations() { --t_quiet; }

}  // namespace kx::cli

// The program's allocator: the C library's, with the reserve behind it. The
// aligned forms keep the library's own (they never hand out reserve memory).
// A sanitizer build keeps the sanitizer's allocator, which watches every piece.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t n) { return kx::cli::allocate(n); }
void* operator new[](std::size_t n) { return kx::cli::allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return kx::cli::allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { kx::cli::release(p); }
void operator delete[](void* p) noexcept { kx::cli::release(p); }
void operator delete(void* p, std::size_t) noexcept { kx::cli::release(p); }
void operator delete[](void* p, std::size_t) noexcept { kx::cli::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { kx::cli::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { kx::cli::release(p); }
#endif
