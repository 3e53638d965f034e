// The list of paths that --files-from reads, entry by entry, on both systems.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "cli/file_list.h"

#ifdef _WIN32
#include "platform/os/win_text.h"
#endif

namespace kx::cli {

namespace {

// The list's name is UTF-8 text; Windows opens it by its wide form.
std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
    return ::_wfopen(WideFromUtf8(path).c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// One byte of the list; the list is read by one thread only.
int GetByte(std::FILE* f) {
#ifdef _WIN32
    return _getc_nolock(f);  // a macro in some C libraries
#else
    return getc_unlocked(f);
#endif
}

}  // namespace

PathListSource::PathListSource(const std::string& listPath, bool nulSeparated, bool recursive)
    : delimiter_(nulSeparated ? '\0' : '\n'), recursive_(recursive), listName_(listPath) {
    if (listPath == "-") {
        in_ = stdin;
        listName_ = "standard input";
        return;
    }
    in_ = OpenForReading(listPath);
    if (!in_) error_ = "cannot read the list " + listPath + ": " + std::strerror(errno);
    ownsFile_ = in_ != nullptr;
}

PathListSource::~PathListSource() {
    if (ownsFile_) std::fclose(in_);
}

bool PathListSource::next(FileItem& item) {
    for (;;) {
        if (!pending_.empty()) {
            item = std::move(pending_.front());
            pending_.pop_front();
            return true;
        }
        if (!in_ || !error_.empty()) return false;
        std::string entry;
        int c;
        while ((c = GetByte(in_)) != EOF && c != delimiter_) entry += static_cast<char>(c);
        if (c == EOF && std::ferror(in_)) {
            error_ = "reading the list from " + listName_ + " failed: " + std::strerror(errno);
            return false;
        }
        if (entry.empty()) {
            if (c == EOF) return false;
            continue;  // an empty entry names no file
        }
        std::vector<FileItem> expanded = ExpandPaths({entry}, recursive_);
        pending_.assign(std::make_move_iterator(expanded.begin()), std::make_move_iterator(expanded.end()));
    }
}

}  // namespace kx::cli
