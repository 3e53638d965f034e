// A file opened read-only and mapped for reading: the bytes every analysis
// looks at. At most MaxMappedSize bytes are mapped; the size is 64-bit.
// Held by shared ownership, so a worker that started on a file keeps its
// bytes alive while another file becomes current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/byte_view.h"

namespace kx {

inline constexpr std::uint64_t MaxMappedSize = 52428800;  // 50 MiB

class MappedFile {
public:
    struct OpenResult {
        std::shared_ptr<const MappedFile> file;  // set on success
        bool empty = false;                      // the file exists but holds no byte
        std::string error;                       // the system's reason when it failed
    };

    // Opens and maps `path` (a regular file). An empty file is not mapped:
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
};

// True when `path` names an existing file (a folder does not count).
bool IsExistingFile(const std::string& path);

}  // namespace kx
