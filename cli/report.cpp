#include "cli/report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/file_name.h"
#include "core/win1252.h"
#include "data/builtin_blocks.h"
#include "platform/os/mapped_file.h"

namespace kx::cli {

Databases::Databases() {
    RegisterBuiltinBlocks(blocks_);
}

namespace {

// Length of the UTF-8 sequence that starts at s[i], or 0 when it is not a
// valid one (overlong forms, surrogates and values above U+10FFFF included).
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
    else return 0;
    if (s.size() - i < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string PathToUtf8(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t n = utf8Length(path, i);
        if (n == 0) {
            out += Win1252ToUtf8(path.substr(i, 1));
            ++i;
        } else {
            out.append(path.substr(i, n));
            i += n;
        }
    }
    return out;
}

FileReport ErrorReport(const std::string& path, const std::string& error) {
    FileReport r;
    r.record["path"] = PathToUtf8(path);
    r.record["error"] = PathToUtf8(error);
    return r;
}

FileReport ReportFile(const std::string& path, const Options& options, const Databases& db) {
    (void)options;
    (void)db;
    // Only regular files are opened: opening a FIFO could block and opening a
    // device can have side effects. MappedFile checks again after opening.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return ErrorReport(path, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return ErrorReport(path, "Is a folder (use -r to analyse the files inside)");
    if (!S_ISREG(st.st_mode)) return ErrorReport(path, "Not a regular file");

    auto opened = MappedFile::open(path);
    if (opened.empty) return ErrorReport(path, EmptyFileMessage);
    if (!opened.file) return ErrorReport(path, opened.error);
    const MappedFile& file = *opened.file;

    FileReport r;
    Record& rec = r.record;
    rec["path"] = PathToUtf8(path);
    rec["size"] = file.fileSize();
    rec["extension"] = PathToUtf8(ExtensionOfPath(path));
    r.analysed = true;
    return r;
}

}  // namespace kx::cli
