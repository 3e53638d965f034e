#include "mapped_file.h"

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

#ifndef _WIN32  // the Windows form is in mapped_file_win.cpp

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

#endif

}  // namespace kx
