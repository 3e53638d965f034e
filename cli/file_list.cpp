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
#include <set>
#include <utility>

namespace kx::cli {

namespace {

using DirId = std::pair<dev_t, ino_t>;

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
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        errno = 0;
    }
    const int readErr = errno;
    ::closedir(d);
    if (readErr != 0) {
        error = std::strerror(readErr);
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

void walk(const std::string& dir, const struct stat& dirStat, int depth, std::set<DirId>& onPath,
          std::vector<FileItem>& out) {
    if (depth > MaxWalkDepth) {
        out.push_back({dir, "Folder nesting deeper than " + std::to_string(MaxWalkDepth) + " levels, not walked"});
        return;
    }
    // The folders on the way down: a folder met again below itself (bind
    // mounts can do that) is not walked a second time.
    const DirId id{dirStat.st_dev, dirStat.st_ino};
    if (!onPath.insert(id).second) {
        out.push_back({dir, "Folder loop, not walked again"});
        return;
    }
    std::vector<std::string> names;
    std::string error;
    if (!readNames(dir, dirStat, depth == 0, names, error)) {
        out.push_back({dir, error});
        onPath.erase(id);
        return;
    }
    for (const std::string& name : names) {
        const std::string path = joinPath(dir, name);
        struct stat ls {};
        if (::lstat(path.c_str(), &ls) != 0) {
            out.push_back({path, std::strerror(errno)});
            continue;
        }
        if (S_ISDIR(ls.st_mode)) {
            walk(path, ls, depth + 1, onPath, out);
            continue;
        }
        if (S_ISLNK(ls.st_mode)) {
            struct stat ts {};
            // A link to a folder is not followed; a dangling link is listed and
            // gets its error when it is analysed.
            if (::stat(path.c_str(), &ts) == 0 && S_ISDIR(ts.st_mode)) continue;
        }
        out.push_back({path, {}});
    }
    onPath.erase(id);
}

}  // namespace

std::vector<FileItem> ExpandPaths(const std::vector<std::string>& paths, bool recursive) {
    std::vector<FileItem> out;
    for (const std::string& p : paths) {
        struct stat st {};
        if (recursive && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::set<DirId> onPath;
            walk(p, st, 0, onPath, out);
        } else {
            out.push_back({p, {}});
        }
    }
    return out;
}

}  // namespace kx::cli

#endif
