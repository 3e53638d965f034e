// The items of a run, one at a time, on both systems: the command line's
// paths or the entries of the list that --files-from reads, folders walked.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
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
    // Binary mode leaves every byte as it is, so a list with CRLF line ends gives entries that end
    // in a carriage return.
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

// The depth is checked before the folder is read. A folder that is too deep, or one that cannot be
// read, becomes an item carrying its error, and it is never pushed as a level.
bool FolderWalk::enter(Level&& level, FileItem& item) {
    if (levels_.size() > static_cast<std::size_t>(MaxWalkDepth)) {
        item = {level.dir, "Folder nesting deeper than " + std::to_string(MaxWalkDepth) + " levels, not walked"};
        return false;
    }
    std::string error;
    if (!read(level, error)) {
        item = {level.dir, error};
        return false;
    }
    levels_.push_back(std::move(level));
    return true;
}

// A finished level is popped and reported as Moved, so next() keeps stepping. Otherwise `done`
// advances before visit runs, so each name is visited once.
FolderWalk::Step FolderWalk::step(FileItem& item) {
    if (levels_.empty()) return Step::End;
    Level& top = levels_.back();
    if (top.done == top.names.size()) {
        levels_.pop_back();
        return Step::Moved;
    }
    return visit(top.done++, item);
}

// A root error is handed out exactly once, before anything else. A path that is not a folder
// yields nothing here.
bool FolderWalk::next(FileItem& item) {
    if (rootError_) {
        item = std::move(*rootError_);
        rootError_.reset();
        return true;
    }
    if (!isFolder_) return false;
    for (;;) {
        switch (step(item)) {
            case Step::Item: return true;
            case Step::End: return false;
            case Step::Moved: break;
        }
    }
}

// Without recursion, a folder path is handed out as one item. With recursion, a path that is not a
// folder falls back to a single item too.
void PathItems::start(const std::string& path, bool recursive) {
    walk_.reset();
    single_.reset();
    if (recursive) {
        walk_ = std::make_unique<FolderWalk>(path);
        if (walk_->isFolder()) return;
        walk_.reset();
    }
    single_ = path;
}

bool PathItems::next(FileItem& item) {
    if (walk_) return walk_->next(item);
    if (!single_) return false;
    item = {std::move(*single_), {}};
    single_.reset();
    return true;
}

ArgumentSource::ArgumentSource(std::vector<std::string> paths, bool recursive)
    : paths_(std::move(paths)), recursive_(recursive) {}

// When the current path is used up, the loop starts the next one. A folder that yields nothing is
// passed over, and false comes only after the last path.
bool ArgumentSource::next(FileItem& item) {
    while (!current_.next(item)) {
        if (nextPath_ == paths_.size()) return false;
        current_.start(paths_[nextPath_++], recursive_);
    }
    return true;
}

// Unlike the sources, this collects every item at once before returning.
std::vector<FileItem> ExpandPaths(const std::vector<std::string>& paths, bool recursive) {
    ArgumentSource source(paths, recursive);
    std::vector<FileItem> out;
    for (FileItem item; source.next(item);) out.push_back(std::move(item));
    return out;
}

PathListSource::PathListSource(const std::string& listPath, bool nulSeparated, bool recursive)
    : delimiter_(nulSeparated ? '\0' : '\n'), recursive_(recursive), listName_(listPath) {
    // Standard input is never closed, since ownsFile_ stays false.
    if (listPath == "-") {
        in_ = stdin;
        listName_ = "standard input";
        return;
    }
    in_ = OpenForReading(listPath);
    // main checks error() right after construction and stops the run if it is set.
    if (!in_) error_ = "cannot read the list " + listPath + ": " + std::strerror(errno);
    ownsFile_ = in_ != nullptr;
}

PathListSource::~PathListSource() {
    if (ownsFile_) std::fclose(in_);
}

bool PathListSource::next(FileItem& item) {
    for (;;) {
        if (current_.next(item)) return true;
        // Once a read error is recorded, no further entries are read.
        if (!in_ || !error_.empty()) return false;
        std::string entry;
        int c;
        while ((c = GetByte(in_)) != EOF && c != delimiter_) entry += static_cast<char>(c);
        // A read failure stops the list and is reported through error_. main checks it after the
        // run and exits with 1.
        if (c == EOF && std::ferror(in_)) {
            error_ = "reading the list from " + listName_ + " failed: " + std::strerror(errno);
            return false;
        }
        // Empty entries are skipped: "a\n\nb\n" gives a and b.
        if (entry.empty()) {
            if (c == EOF) return false;
            continue;  // an empty entry names no file
        }
        current_.start(entry, recursive_);
    }
}

}  // namespace kx::cli
