// A file opened read-only: the bytes every analysis looks at, at most
// MaxMappedSize of them; the size is 64-bit. Held by shared ownership, so a
// worker that started on a file keeps its bytes alive while another file
// becomes current.
//
// The bytes cannot vanish while they are read. On POSIX systems they are a
// private copy read once at open: another program may shrink or rewrite the
// file (a log rotated, a download restarted), and a mapped page that no
// longer exists would raise SIGBUS at the next read. On Windows the view is
// mapped; the system refuses to cut a file below a mapped view.
//
// Only regular files are read. The path is opened without reading rights
// first (O_PATH), its type checked on that descriptor, and only a regular
// file is then opened for reading through the same descriptor, so a link
// swapped in between can never make a FIFO, socket or device be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/byte_view.h"

namespace kx {

inline constexpr std::uint64_t MaxMappedSize = 52428800;  // 50 MiB

class MappedFile {
public:
    // Why an open failed, for callers that word their own message.
    enum class Failure {
        None,
        Folder,      // the path names a folder
        NotRegular,  // a FIFO, socket or device: never opened for reading
        Changed,     // the file was cut or replaced while it was opened and read
        System,      // the system refused (missing, no permission, no memory ...)
    };
    struct OpenResult {
        std::shared_ptr<const MappedFile> file;  // set on success
        bool empty = false;                      // the file exists but holds no byte
        Failure failure = Failure::None;         // the kind of failure, where it is known
        std::string error;                       // the reason in words when it failed
    };

    // Opens and reads `path` (a regular file). An empty file is not read:
    // the result says `empty`. Any failure leaves `file` null and says why.
    static OpenResult open(const std::string& path);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& path() const { return path_; }
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint64_t mappedSize() const { return mappedSize_; }
    ByteView view() const { return ByteView(data_, mappedSize_); }

private:
    MappedFile() = default;
    std::string path_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t mappedSize_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::unique_ptr<std::uint8_t[]> copy_;  // owns data_ where the bytes are a private copy
};

// True when `path` names an existing file (a folder does not count).
bool IsExistingFile(const std::string& path);

}  // namespace kx
