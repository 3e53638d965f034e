// MappedFile on Windows: CreateFileW with the wide path, then a private copy
// of a small file (ReadFile) or a view of a large one (CreateFileMappingW,
// MapViewOfFile), as on Linux. Windows refuses to cut a file shorter while a
// view of it exists, so mapped bytes cannot vanish; another program may
// still rewrite them (the file is opened sharing read, write and delete, so
// Kestrix never locks a file against the program that owns it), which the
// guard sees from the file's size and last-write time.
#ifdef _WIN32

#include <windows.h>

#include <new>

#include "file_facts.h"
#include "mapped_file.h"
#include "win_text.h"

namespace kx {

namespace {

// Closes a handle when it goes out of scope, unless it is taken.
struct HandleGuard {
    HANDLE h;
    ~HandleGuard() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    HANDLE take() {
        HANDLE t = h;
        h = nullptr;
        return t;
    }
};

MappedFile::OpenResult Failed(MappedFile::Failure kind, std::string error) {
    MappedFile::OpenResult r;
    r.failure = kind;
    r.error = std::move(error);
    return r;
}

MappedFile::OpenResult SystemFailure(DWORD err) {
    const bool noMemory = err == ERROR_NOT_ENOUGH_MEMORY || err == ERROR_OUTOFMEMORY || err == ERROR_COMMITMENT_LIMIT;
    return Failed(noMemory ? MappedFile::Failure::NoMemory : MappedFile::Failure::System, SystemErrorText(err));
}

bool SameStamp(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

}  // namespace

// A mapped file's guard: its handle (kept to see later changes) and what the
// system said about it at open.
struct MappedFile::Guard {
    HANDLE file = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION atOpen{};
    bool changed() const {
        BY_HANDLE_FILE_INFORMATION now{};
        return !GetFileInformationByHandle(file, &now) || !SameStamp(now, atOpen);
    }
};

bool MappedFile::changedWhileRead() const { return guard_ && guard_->changed(); }

// A mapped view needs no signal handler on Windows: the system refuses to
// cut a file below it.
MappedFile::OpenResult MappedFile::openCopy(const std::string& path) { return open(path); }

MappedFile::OpenResult MappedFile::open(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failed(Failure::Folder, "Is a folder");
    HandleGuard file{CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) return SystemFailure(GetLastError());
    // Pipes, consoles and devices are not files to analyse.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.h, &info))
        return Failed(Failure::NotRegular, "Not a regular file");
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Failed(Failure::Folder, "Is a folder");
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    OpenResult r;
    r.path = path;
    r.stamp = ReadFileStamp(static_cast<void*>(file.h));
    if (size == 0) {
        r.empty = true;
        return r;
    }
    const std::uint64_t wanted = size < MaxMappedSize ? size : MaxMappedSize;
    auto f = std::shared_ptr<MappedFile>(new MappedFile());
    f->path_ = path;
    f->fileSize_ = size;
    f->mappedSize_ = wanted;

    if (wanted > CopyLimit) {
        HandleGuard mapping{CreateFileMappingW(file.h, nullptr, PAGE_READONLY, 0, static_cast<DWORD>(wanted), nullptr)};
        if (!mapping.h) return SystemFailure(GetLastError());
        // The view keeps the mapping alive after its handle closes.
        void* p = MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(wanted));
        if (!p) return SystemFailure(GetLastError());
        auto guard = std::make_unique<Guard>();
        guard->atOpen = info;
        guard->file = file.take();
        f->data_ = static_cast<const std::uint8_t*>(p);
        f->guard_ = std::move(guard);
        r.file = std::move(f);
        return r;
    }

    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[wanted]);
    if (!copy) return SystemFailure(ERROR_NOT_ENOUGH_MEMORY);
    std::uint64_t got = 0;
    while (got < wanted) {
        DWORD n = 0;
        if (!ReadFile(file.h, copy.get() + got, static_cast<DWORD>(wanted - got), &n, nullptr))
            return SystemFailure(GetLastError());
        if (n == 0) {
            return Failed(Failure::Changed, "The file changed while it was read: it ended after " +
                                                std::to_string(got) + " of " + std::to_string(size) + " bytes");
        }
        got += n;
    }
    f->data_ = copy.get();
    f->copy_ = std::move(copy);
    r.file = std::move(f);
    return r;
}

MappedFile::~MappedFile() {
    if (!guard_) return;  // a private copy goes with copy_
    UnmapViewOfFile(data_);
    CloseHandle(guard_->file);
}

bool IsExistingFile(const std::string& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kx

#endif
