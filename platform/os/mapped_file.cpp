#include "mapped_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

#ifndef _WIN32

MappedFile::OpenResult MappedFile::open(const std::string& path) {
    OpenResult r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = std::strerror(errno);
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = "Not a regular file";
        ::close(fd);
        return r;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) {
        r.empty = true;
        ::close(fd);
        return r;
    }
    const std::uint64_t mapped = size < MaxMappedSize ? size : MaxMappedSize;
    void* p = ::mmap(nullptr, static_cast<std::size_t>(mapped), PROT_READ, MAP_PRIVATE, fd, 0);
    int mapErr = errno;
    ::close(fd);  // the mapping stays valid without the descriptor
    if (p == MAP_FAILED) {
        r.error = std::strerror(mapErr);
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
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), static_cast<std::size_t>(mappedSize_));
}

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
