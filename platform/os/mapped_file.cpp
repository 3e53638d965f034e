#include "mapped_file.h"

#include "file_facts.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

std::uint64_t MappedFile::OpenResult::size() const { return file ? file->fileSize() : 0; }
ByteView MappedFile::OpenResult::bytes() const { return file ? file->view() : ByteView(); }
bool MappedFile::OpenResult::changedWhileRead() const { return file && file->changedWhileRead(); }

#ifndef _WIN32  // the Windows form is in mapped_file_win.cpp

namespace {
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
bool SameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
}  // namespace

// A mapped file's guard: its descriptor (kept to see later changes), what
// the system said about it at open, and whether a lost page was read.
struct MappedFile::Guard {
    int fd = -1;
    struct stat atOpen {};
    std::atomic<bool> lostPages{false};
    std::size_t slot = 0;
    bool changed() const {
        if (lostPages.load()) return true;
        struct stat now {};
        return ::fstat(fd, &now) != 0 || now.st_size != atOpen.st_size || !SameTime(now.st_mtim, atOpen.st_mtim) ||
               !SameTime(now.st_ctim, atOpen.st_ctim);
    }
};

bool MappedFile::changedWhileRead() const { return guard_ && guard_->changed(); }

namespace {

// --- the SIGBUS guard -------------------------------------------------------
// Mapped ranges are registered in a fixed table that the signal handler reads
// without a lock. A SIGBUS inside a registered range means the file lost that
// page: the handler puts zero pages over the rest of the range (every later
// page lies past the new end too), marks the file, and the read is retried.
// A SIGBUS anywhere else goes to the handler that was there before.

// Mapped files open at the same time; a file that finds the table full is
// read into a private copy instead.
constexpr std::size_t GuardSlots = 1024;

struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0};  // 0: free
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::atomic<bool>*> lostPages{nullptr};
};
GuardSlot g_slots[GuardSlots];
std::atomic<bool> g_slotTaken[GuardSlots];
struct sigaction g_previous {};
std::uintptr_t g_pageSize = 4096;

void OnBusError(int sig, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& s : g_slots) {
        const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= s.end.load(std::memory_order_acquire)) continue;
        const std::uintptr_t page = at & ~(g_pageSize - 1);
        const std::uintptr_t end = s.end.load(std::memory_order_acquire);
        void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        if (std::atomic<bool>* lost = s.lostPages.load(std::memory_order_acquire)) lost->store(true);
        return;
    }
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
    } else {
        // Not a guarded page: the default action ends the process as before.
        ::signal(SIGBUS, SIG_DFL);
        ::raise(SIGBUS);
    }
}

void InstallGuard() {
    static std::once_flag once;
    std::call_once(once, [] {
        const long page = ::sysconf(_SC_PAGESIZE);
        if (page > 0) g_pageSize = static_cast<std::uintptr_t>(page);
        struct sigaction sa {};
        sa.sa_sigaction = OnBusError;
        sa.sa_flags = SA_SIGINFO | SA_RESTART | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, &g_previous);
    });
}

// Registers a mapped range; false when the table is full.
bool RegisterRange(const void* data, std::uint64_t size, std::atomic<bool>* lost, std::size_t& slot) {
    InstallGuard();
    for (std::size_t i = 0; i < GuardSlots; ++i) {
        bool expected = false;
        if (!g_slotTaken[i].compare_exchange_strong(expected, true)) continue;
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        g_slots[i].lostPages.store(lost, std::memory_order_release);
        g_slots[i].end.store(begin + size, std::memory_order_release);
        g_slots[i].begin.store(begin, std::memory_order_release);
        slot = i;
        return true;
    }
    return false;
}

void UnregisterRange(std::size_t slot) {
    g_slots[slot].begin.store(0, std::memory_order_release);
    g_slots[slot].end.store(0, std::memory_order_release);
    g_slots[slot].lostPages.store(nullptr, std::memory_order_release);
    g_slotTaken[slot].store(false);
}

MappedFile::OpenResult Failed(MappedFile::Failure failure, std::string error) {
    MappedFile::OpenResult r;
    r.failure = failure;
    r.error = std::move(error);
    return r;
}

MappedFile::OpenResult SystemFailure(int err) {
    return Failed(err == ENOMEM ? MappedFile::Failure::NoMemory : MappedFile::Failure::System, std::strerror(err));
}

// Closes a descriptor when it leaves scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Opens `path` for reading only when it is a regular file, and fills `st`.
// The type is checked on a descriptor that grants no reading (O_PATH opens
// nothing, not even a FIFO), and the reading descriptor is opened through
// that one, so it is the very file that was checked.
MappedFile::OpenResult OpenRegular(const std::string& path, Descriptor& file, struct stat& st) {
#ifdef O_PATH
    Descriptor probe{::open(path.c_str(), O_PATH | O_CLOEXEC)};
    if (probe.fd < 0) return SystemFailure(errno);
    if (::fstat(probe.fd, &st) != 0) return SystemFailure(errno);
    if (S_ISDIR(st.st_mode)) return Failed(MappedFile::Failure::Folder, "Is a folder");
    if (!S_ISREG(st.st_mode)) return Failed(MappedFile::Failure::NotRegular, "Not a regular file");
    const std::string self = "/proc/self/fd/" + std::to_string(probe.fd);
    file.fd = ::open(self.c_str(), ReadFlags);
    if (file.fd < 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        // No /proc (a bare chroot): open the path itself; the check below
        // still refuses anything but the file that was checked.
        file.fd = ::open(path.c_str(), ReadFlags);
    }
    if (file.fd < 0) return SystemFailure(errno);
    const struct stat checked = st;
    if (::fstat(file.fd, &st) != 0) return SystemFailure(errno);
    if (!SameFile(st, checked) || !S_ISREG(st.st_mode))
        return Failed(MappedFile::Failure::Changed, "The file was replaced while it was opened");
#else
    file.fd = ::open(path.c_str(), ReadFlags);
    if (file.fd < 0) return SystemFailure(errno);
    if (::fstat(file.fd, &st) != 0) return SystemFailure(errno);
    if (S_ISDIR(st.st_mode)) return Failed(MappedFile::Failure::Folder, "Is a folder");
    if (!S_ISREG(st.st_mode)) return Failed(MappedFile::Failure::NotRegular, "Not a regular file");
#endif
    return {};
}

}  // namespace

MappedFile::OpenResult MappedFile::open(const std::string& path) { return openWith(path, true); }

MappedFile::OpenResult MappedFile::openCopy(const std::string& path) { return openWith(path, false); }

MappedFile::OpenResult MappedFile::openWith(const std::string& path, bool mayMap) {
    Descriptor fd;
    struct stat st {};
    if (OpenResult failed = OpenRegular(path, fd, st); failed.failure != Failure::None) return failed;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    OpenResult r;
    r.path = path;
    r.stamp = ReadFileStamp(fd.fd, path);
    if (size == 0) {
        // A size of 0 may also be a file of the system's (/proc) that makes
        // its text when it is read: read to its end, at most MaxMappedSize
        // bytes; a real empty file ends at once.
        std::string bytes;
        std::uint8_t chunk[65536];
        while (bytes.size() < MaxMappedSize) {
            const std::size_t room = static_cast<std::size_t>(MaxMappedSize - bytes.size());
            const ssize_t n = ::read(fd.fd, chunk, room < sizeof chunk ? room : sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return SystemFailure(errno);
            if (n == 0) break;
            bytes.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
        }
        if (bytes.empty()) {
            r.empty = true;
            return r;
        }
        std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[bytes.size()]);
        if (!copy) return SystemFailure(ENOMEM);
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        auto f = std::shared_ptr<MappedFile>(new MappedFile());
        f->path_ = path;
        f->fileSize_ = f->mappedSize_ = bytes.size();
        f->data_ = copy.get();
        f->copy_ = std::move(copy);
        r.file = std::move(f);
        return r;
    }
    const std::uint64_t wanted = size < MaxMappedSize ? size : MaxMappedSize;
    auto f = std::shared_ptr<MappedFile>(new MappedFile());
    f->path_ = path;
    f->fileSize_ = size;
    f->mappedSize_ = wanted;

    if (mayMap && wanted > CopyLimit) {
        void* p = ::mmap(nullptr, static_cast<std::size_t>(wanted), PROT_READ, MAP_PRIVATE, fd.fd, 0);
        if (p == MAP_FAILED) return SystemFailure(errno);
        auto guard = std::make_unique<Guard>();
        if (RegisterRange(p, wanted, &guard->lostPages, guard->slot)) {
            guard->fd = fd.fd;
            fd.fd = -1;  // the guard keeps it, to see later changes
            guard->atOpen = st;
            f->data_ = static_cast<const std::uint8_t*>(p);
            f->guard_ = std::move(guard);
            r.file = std::move(f);
            return r;
        }
        ::munmap(p, static_cast<std::size_t>(wanted));  // no guard slot free: a private copy instead
    }

    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[wanted]);
    if (!copy) return SystemFailure(ENOMEM);
    std::uint64_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(fd.fd, copy.get() + got, static_cast<std::size_t>(wanted - got),
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SystemFailure(errno);
        if (n == 0) {
            // Ended early. If the file still states what it stated at open,
            // nothing cut it: it is one whose stated size is not its length
            // (the files of /sys state a page), and what was read is all of it.
            struct stat now {};
            const bool unchanged = ::fstat(fd.fd, &now) == 0 && now.st_size == st.st_size &&
                                   SameTime(now.st_mtim, st.st_mtim) && SameTime(now.st_ctim, st.st_ctim);
            if (!unchanged) {
                return Failed(Failure::Changed, "The file changed while it was read: it ended after " +
                                                    std::to_string(got) + " of " + std::to_string(size) + " bytes");
            }
            if (got == 0) {
                r.empty = true;
                return r;
            }
            f->fileSize_ = f->mappedSize_ = got;
            break;
        }
        got += static_cast<std::uint64_t>(n);
    }
    f->data_ = copy.get();
    f->copy_ = std::move(copy);
    r.file = std::move(f);
    return r;
}

MappedFile::~MappedFile() {
    if (!guard_) return;  // a private copy goes with copy_
    UnregisterRange(guard_->slot);
    ::munmap(const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(mappedSize_));
    ::close(guard_->fd);
}

bool IsExistingFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

#endif

}  // namespace kx
