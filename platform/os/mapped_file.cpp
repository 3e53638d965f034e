#include "mapped_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

#ifndef _WIN32

namespace {

MappedFile::OpenResult Failed(MappedFile::Failure failure, std::string error) {
    MappedFile::OpenResult r;
    r.failure = failure;
    r.error = std::move(error);
    return r;
}

MappedFile::OpenResult SystemFailure(int err) { return Failed(MappedFile::Failure::System, std::strerror(err)); }

// Closes a descriptor when it leaves scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

MappedFile::OpenResult MappedFile::open(const std::string& path) {
    Descriptor fd;
    struct stat st {};
    if (OpenResult failed = OpenRegular(path, fd, st); failed.failure != Failure::None) return failed;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) {
        OpenResult r;
        r.empty = true;
        return r;
    }
    const std::uint64_t wanted = size < MaxMappedSize ? size : MaxMappedSize;
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[wanted]);
    if (!copy) return SystemFailure(ENOMEM);
    std::uint64_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::pread(fd.fd, copy.get() + got, static_cast<std::size_t>(wanted - got),
                                  static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return SystemFailure(errno);
        if (n == 0) {
            return Failed(Failure::Changed, "The file changed while it was read: it ended after " +
                                                std::to_string(got) + " of " + std::to_string(size) + " bytes");
        }
        got += static_cast<std::uint64_t>(n);
    }
    auto f = std::shared_ptr<MappedFile>(new MappedFile());
    f->path_ = path;
    f->fileSize_ = size;
    f->mappedSize_ = wanted;
    f->data_ = copy.get();
    f->copy_ = std::move(copy);
    OpenResult r;
    r.file = std::move(f);
    return r;
}

MappedFile::~MappedFile() = default;  // the copy goes with copy_

bool IsExistingFile(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return !S_ISDIR(st.st_mode);
}

#else

MappedFile::OpenResult MappedFile::open(const std::string& path) {
    OpenResult r;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        r.error = "The file could not be opened (error " + std::to_string(GetLastError()) + ")";
        return r;
    }
    LARGE_INTEGER li;
    if (!GetFileSizeEx(h, &li)) {
        r.error = "The size could not be read (error " + std::to_string(GetLastError()) + ")";
        CloseHandle(h);
        return r;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(li.QuadPart);
    if (size == 0) {
        r.empty = true;
        CloseHandle(h);
        return r;
    }
    const std::uint64_t mapped = size < MaxMappedSize ? size : MaxMappedSize;
    HANDLE m = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, static_cast<DWORD>(mapped), nullptr);
    CloseHandle(h);
    if (!m) {
        r.error = "The file could not be mapped (error " + std::to_string(GetLastError()) + ")";
        return r;
    }
    void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(m);
    if (!p) {
        r.error = "The file could not be mapped (error " + std::to_string(GetLastError()) + ")";
        return r;
    }
    auto f = std::shared_ptr<MappedFile>(new MappedFile());
    f->path_ = path;
    f->fileSize_ = size;
    f->mappedSize_ = mapped;
    f->data_ = static_cast<const std::uint8_t*>(p);
    r.file = std::move(f);
    return r;
}

MappedFile::~MappedFile() {
    if (data_) UnmapViewOfFile(data_);
}

bool IsExistingFile(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

#endif

}  // namespace kx
