// MappedFile on Windows: CreateFileW, CreateFileMappingW and MapViewOfFile.
// Windows refuses to cut a file shorter while a view of it exists, so another
// program cannot take mapped bytes away; it can still rewrite them (the file
// is opened sharing read, write and delete, so Kestrix never locks a file
// against the program that owns it).
#ifdef _WIN32

#include <windows.h>

#include "mapped_file.h"
#include "win_text.h"

namespace kx {

namespace {

// Closes a handle when it goes out of scope.
struct HandleGuard {
    HANDLE h;
    ~HandleGuard() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

MappedFile::OpenResult MappedFile::open(const std::string& path) {
    OpenResult r;
    const std::wstring wide = WideFromUtf8(path);
    HandleGuard file{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        r.error = SystemErrorText(GetLastError());
        return r;
    }
    // Pipes, consoles and devices are not files to analyse.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        r.error = "Not a regular file";
        return r;
    }
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size == 0) {
        r.empty = true;
        return r;
    }
    const std::uint64_t mapped = size < MaxMappedSize ? size : MaxMappedSize;
    HandleGuard mapping{CreateFileMappingW(file.h, nullptr, PAGE_READONLY, 0, static_cast<DWORD>(mapped), nullptr)};
    if (!mapping.h) {
        r.error = SystemErrorText(GetLastError());
        return r;
    }
    // The view keeps the mapping and the file alive after both handles close.
    void* p = MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(mapped));
    if (!p) {
        r.error = SystemErrorText(GetLastError());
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
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kx

#endif
