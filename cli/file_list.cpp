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
// folder opened must be the one that was checked (`device`, `inode`): a folder found
// inside a walk that was swapped for a link meanwhile is not followed.
bool readNames(const std::string& dir, std::uint64_t device, std::uint64_t inode, bool followLink,
               std::vector<std::string>& names, std::string& error) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        error = errno == ELOOP ? "The folder was replaced while it was walked" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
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

FolderWalk::FolderWalk(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    isFolder_ = true;
    Level root;
    root.dir = path;
    root.device = st.st_dev;
    root.inode = st.st_ino;
    FileItem error;
    if (!enter(std::move(root), error)) rootError_ = std::move(error);
}

bool FolderWalk::read(Level& level, std::string& error) const {
    // The folders on the way down: a folder met again below itself (bind
    // mounts can do that) is not walked a second time.
    for (const Level& up : levels_) {
        if (up.device == level.device && up.inode == level.inode) {
            error = "Folder loop, not walked again";
            return false;
        }
    }
    return readNames(level.dir, level.device, level.inode, levels_.empty(), level.names, error);
}

FolderWalk::Step FolderWalk::visit(std::size_t entry, FileItem& item) {
    Level& top = levels_.back();
    std::string path = joinPath(top.dir, top.names[entry]);
    std::string().swap(top.names[entry]);  // a long name's memory goes now
    struct stat ls {};
    if (::lstat(path.c_str(), &ls) != 0) {
        item = {std::move(path), std::strerror(errno)};
        return Step::Item;
    }
    if (S_ISDIR(ls.st_mode)) {
        Level sub;
        sub.dir = std::move(path);
        sub.device = ls.st_dev;
        sub.inode = ls.st_ino;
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
