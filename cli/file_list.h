// The files a run analyses: the arguments in the order given, with folders
// expanded (sorted by name) when the run is recursive.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace kx::cli {

// How deep a recursive walk goes below a folder argument. Deeper trees are
// almost always a mistake (or a bind-mount loop); the folder at the limit
// gets an error record instead of being walked.
inline constexpr int MaxWalkDepth = 128;

struct FileItem {
    std::string path;
    std::string error;  // set when the entry cannot be analysed at all (kept in order)
};

// Expands `paths`. Without `recursive` every argument is one item (a folder
// then becomes an error record). With it, each folder argument (also one
// reached through a symbolic link) is replaced by the files below it; symbolic
// links found inside a walk are listed as files when they point at something
// that is not a folder and are never followed into folders, so no link loop
// can make the walk run forever. A folder that cannot be read becomes an error
// record. Sockets, FIFOs and devices are listed; their records say why they
// were not read.
std::vector<FileItem> ExpandPaths(const std::vector<std::string>& paths, bool recursive);

// The paths of a list file (--files-from), read one at a time so that a list
// of any length, or one still being written into a pipe, is never held
// whole: entries end with "\n" (or with a zero byte when `nulSeparated`);
// empty entries are skipped; a last entry without its terminator counts.
// Each entry is expanded like an argument (folders walked when recursive).
class PathListSource {
public:
    // "-" reads standard input. On failure `error()` says why.
    PathListSource(const std::string& listPath, bool nulSeparated, bool recursive);
    ~PathListSource();
    PathListSource(const PathListSource&) = delete;
    PathListSource& operator=(const PathListSource&) = delete;

    // The next item; false at the end of the list or when reading it failed.
    bool next(FileItem& item);
    // Empty unless opening or reading the list failed.
    const std::string& error() const { return error_; }

private:
    std::FILE* in_ = nullptr;
    bool ownsFile_ = false;
    int delimiter_;
    bool recursive_;
    std::deque<FileItem> pending_;  // the rest of an expanded folder
    std::string error_;
    std::string listName_;
};

}  // namespace kx::cli
