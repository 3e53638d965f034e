// A file opened read-only: the bytes every analysis looks at, at most
// MaxMappedSize of them; the size is 64-bit. Held by shared ownership, so a
// worker that started on a file keeps its bytes alive while another file
// becomes current.
//
// The bytes cannot vanish while they are read: another program may shrink
// or rewrite the file (a log rotated, a download restarted), and a mapped
// page that no longer exists raises SIGBUS at the next read. On POSIX
// systems a file of up to CopyLimit bytes is read once into a private copy
// (cheaper than a mapping at that size), so its analyses see its bytes as
// they were at open. A larger file is mapped with a guard: a read of a page
// the file lost gets zeros instead of the signal, and changedWhileRead()
// says so, as it does when the file was rewritten while mapped; callers
// then give a clear message instead of results. On Windows the view is
// mapped; the system refuses to cut a file below a mapped view.
//
// The file's times and attributes are read from the descriptor the bytes
// come from (not from its name again), so they belong to the very file read.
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
#include "core/content_info.h"

namespace kx {

inline constexpr std::uint64_t MaxMappedSize = 52428800;  // 50 MiB
// Files up to this size are read into a private copy: for them a copy costs
// less than a mapping (measured with bench/cli_vs_file.sh), while copying
// 50 MiB costs several times what the analyses of a mapped file do.
inline constexpr std::uint64_t CopyLimit = 1048576;  // 1 MiB

class MappedFile {
public:
    // Why an open failed, for callers that word their own message.
    enum class Failure {
        None,
        Folder,      // the path names a folder
        NotRegular,  // a FIFO, socket or device: never opened for reading
        Changed,     // the file was cut or replaced while it was opened and read
        System,      // the system refused (missing, no permission ...)
        NoMemory,    // no memory or address space was left for the file's bytes
    };
    struct OpenResult {
        std::string path;                        // as asked for
        std::shared_ptr<const MappedFile> file;  // set on success
        bool empty = false;                      // the file exists but holds no byte
        Failure failure = Failure::None;         // the kind of failure, where it is known
        std::string error;                       // the reason in words when it failed
        FileStamp stamp;                         // times and attributes, read from the open file

        // A file to analyse: read, or empty.
        bool opened() const { return file || empty; }
        std::uint64_t size() const;  // the real size (0 when empty or failed)
        ByteView bytes() const;      // the bytes read (none when empty or failed)
        // See MappedFile::changedWhileRead; false when nothing was read.
        bool changedWhileRead() const;
    };

    // Opens and reads `path` (a regular file) and stamps it. An empty file
    // is not read: the result says `empty`. Any failure leaves `file` null
    // and says why. This is the one way every part of the program opens a
    // file to analyse.
    static OpenResult open(const std::string& path);
    // The same, but the bytes are always a private copy, never a guarded
    // mapping: for code loaded into another program (the OEP plug-in), which
    // must not put a signal handler of its own into that program.
    static OpenResult openCopy(const std::string& path);

    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& path() const { return path_; }
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint64_t mappedSize() const { return mappedSize_; }
    ByteView view() const { return ByteView(data_, mappedSize_); }
    // True when the bytes seen through view() may no longer be the file's
    // bytes as at open: the mapped file was cut (lost pages read as zeros)
    // or rewritten since. Always false for a private copy.
    bool changedWhileRead() const;

private:
    MappedFile() = default;
    static OpenResult openWith(const std::string& path, bool mayMap);
    std::string path_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t mappedSize_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::unique_ptr<std::uint8_t[]> copy_;  // owns data_ where the bytes are a private copy
    struct Guard;
    std::unique_ptr<Guard> guard_;  // where the bytes are mapped: the descriptor and the guard's state
};

// True when `path` names an existing file (a folder does not count).
bool IsExistingFile(const std::string& path);

}  // namespace kx
