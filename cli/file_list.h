// The files a run analyses: the arguments (or a list's entries) in the order
// given, with folders walked (sorted by name) when the run is recursive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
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

// The files below one folder, one at a time, depth first: the entries of
// each folder sorted by name, a subfolder's files where its name falls. Only
// the folders on the way down are held, so a tree of any size is walked in
// little memory. Symbolic links found inside a walk are listed as files when
// they point at something that is not a folder and are never followed into
// folders, so no link loop can make the walk run forever. A folder that
// cannot be read becomes an error record. Sockets, FIFOs and devices are
// listed; their records say why they were not read.
class FolderWalk {
public:
    // Walks `path` when it is a folder (also one reached through a symbolic
    // link given as the path itself); else isFolder() is false.
    explicit FolderWalk(const std::string& path);
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    bool isFolder() const { return isFolder_; }
    // The next item; false when the walk is over.
    bool next(FileItem& item);

private:
    // A folder on the way down: its entries sorted by name, and how many are done.
    struct Level {
        std::string dir;
        std::vector<std::string> names;
        std::vector<std::uint32_t> kinds;    // (Windows) each entry's attributes
        std::uint64_t device = 0, inode = 0;  // (elsewhere) which folder it is, to see loops
        std::size_t done = 0;
    };
    // Reads the entries of `level`'s folder and makes it the deepest level;
    // false with `item` its error record when it cannot be walked.
    bool enter(Level&& level, FileItem& item);
    // The system's part of enter(): reads the entries; false with `error` when it cannot.
    bool read(Level& level, std::string& error) const;
    enum class Step { Item, Moved, End };
    // Takes the deepest level's next entry: Item when that gives `item`,
    // Moved when it gave none (a folder entered or left, a link skipped),
    // End when the walk is over.
    Step step(FileItem& item);
    // The system's part of step(): what entry `entry` of the deepest level gives.
    Step visit(std::size_t entry, FileItem& item);
    std::vector<Level> levels_;
    bool isFolder_ = false;
    std::optional<FileItem> rootError_;  // the folder given could not be walked
};

// The items of one argument or list entry, one at a time: the path itself,
// or with `recursive` the files below it when it is a folder (a folder
// without `recursive` is one item, which then becomes an error record).
class PathItems {
public:
    void start(const std::string& path, bool recursive);
    // The next item of the path; false when it has given all of them.
    bool next(FileItem& item);

private:
    std::optional<std::string> single_;
    std::unique_ptr<FolderWalk> walk_;
};

// The items of the command line's paths, in the order given, each expanded
// as PathItems does while the analyses run.
class ArgumentSource {
public:
    ArgumentSource(std::vector<std::string> paths, bool recursive);
    bool next(FileItem& item);

private:
    std::vector<std::string> paths_;
    std::size_t nextPath_ = 0;
    bool recursive_;
    PathItems current_;
};

// All the items of `paths` at once (for a small set of paths).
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
    PathItems current_;  // the items of the entry read last
    std::string error_;
    std::string listName_;
};

}  // namespace kx::cli
