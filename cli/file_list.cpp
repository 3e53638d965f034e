#include "cli/file_list.h"

// The Windows walk is in file_list_win.cpp.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace kx::cli {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Reads the names of a folder (without "." and ".."), sorted bytewise. The
// folder opened must be the one that was checked (`expected`): a folder found
// inside a walk that was swapped for a link meanwhile is not followed.
bool readNames(const std::string& dir, const struct stat& expected, bool followLink, std::vector<std::string>& names,
               std::string& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        error = errno == ELOOP ? "The folder was replaced while it was walked" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
        ::close(fd);
        error = "The folder was replaced while it was walked";
        return false;
    }
    DIR* d = ::fdopendir(fd);
    if (!d) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    int readErr = 0;
    try {
        errno = 0;
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
            errno = 0;
        }
        readErr = errno;
    } catch (const std::bad_alloc&) {
        readErr = ENOMEM;  // a folder too big for the memory left
    }
    ::closedir(d);
    if (readErr != 0) {
        std::vector<std::string>().swap(names);
        error = std::strerror(readErr);
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace

struct FolderWalk::Level {
    std::string dir;
    struct stat facts {};  // what the folder was when it was found
    std::vector<std::string> names;
    std::size_t done = 0;  // names already walked
};

FolderWalk::FolderWalk(const std::string& path) {
    Level root;
    root.dir = path;
    if (::stat(path.c_str(), &root.facts) != 0 || !S_ISDIR(root.facts.st_mode)) return;
    isFolder_ = true;
    FileItem error;
    if (!enter(std::move(root), error)) rootError_ = std::move(error);
}

FolderWalk::~FolderWalk() = default;

bool FolderWalk::enter(Level&& level, FileItem& item) {
    const std::size_t depth = levels_.size();
    if (depth > static_cast<std::size_t>(MaxWalkDepth)) {
        item = {level.dir, "Folder nesting deeper than " + std::to_string(MaxWalkDepth) + " levels, not walked"};
        return false;
    }
    // The folders on the way down: a folder met again below itself (bind
    // mounts can do that) is not walked a second time.
    for (const Level& up : levels_) {
        if (up.facts.st_dev == level.facts.st_dev && up.facts.st_ino == level.facts.st_ino) {
            item = {level.dir, "Folder loop, not walked again"};
            return false;
        }
    }
    std::string error;
    if (!readNames(level.dir, level.facts, depth == 0, level.names, error)) {
        item = {level.dir, error};
        return false;
    }
    levels_.push_back(std::move(level));
    return true;
}

FolderWalk::Step FolderWalk::step(FileItem& item) {
    if (levels_.empty()) return Step::End;
    Level& top = levels_.back();
    if (top.done == top.names.size()) {
        levels_.pop_back();
        return Step::Moved;
    }
    std::string path = joinPath(top.dir, top.names[top.done]);
    std::string().swap(top.names[top.done++]);  // a long name's memory goes now
    struct stat ls {};
    if (::lstat(path.c_str(), &ls) != 0) {
        item = {std::move(path), std::strerror(errno)};
        return Step::Item;
    }
    if (S_ISDIR(ls.st_mode)) {
        Level sub;
        sub.dir = std::move(path);
        sub.facts = ls;
        return enter(std::move(sub), item) ? Step::Moved : Step::Item;
    }
    if (S_ISLNK(ls.st_mode)) {
        struct stat ts {};
        // A link to a folder is not followed; a dangling link is listed and
        // gets its error when it is analysed.
        if (::stat(path.c_str(), &ts) == 0 && S_ISDIR(ts.st_mode)) return Step::Moved;
    }
    item = {std::move(path), {}};
    return Step::Item;
}

}  // namespace kx::cli

#endif
