#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1  // statx and renameat2
#endif
#include "file_facts.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#ifndef _WIN32
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kx {

bool HasInvalidNameCharacter(std::string_view name) {
    return name.find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

#ifndef _WIN32  // the Windows forms are in file_facts_win.cpp

namespace {

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

RenameResult Fail(int err) {
    RenameResult r;
    if (err == EEXIST || err == ENOTEMPTY) {
        r.Outcome = RenameOutcome::TargetExists;
    } else {
        r.Outcome = RenameOutcome::Failed;
        r.Error = std::strerror(err);
    }
    return r;
}

}  // namespace

std::optional<LocalFileTime> LocalTimeAt(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    if (static_cast<std::int64_t>(t) != unixSeconds) return std::nullopt;
    std::tm tm{};
    // localtime_r applies the zone's rules for that moment, so a summer stamp
    // gets the summer offset whatever the season is now.
    if (!::localtime_r(&t, &tm)) return std::nullopt;
    LocalFileTime r;
    r.Year = tm.tm_year + 1900;
    r.Month = tm.tm_mon + 1;
    r.Day = tm.tm_mday;
    r.Hour = tm.tm_hour;
    r.Minute = tm.tm_min;
    r.Second = tm.tm_sec;
    return r;
}

namespace {

// The stamp from what statx said; `writable` tells whether the user may write the file.
FileStamp StampOf(const struct statx& sx, bool writable, const std::string& path) {
    FileStamp s;
    if (sx.stx_mask & STATX_BTIME) s.Created = LocalTimeAt(sx.stx_btime.tv_sec);
    if (sx.stx_mask & STATX_MTIME) s.Modified = LocalTimeAt(sx.stx_mtime.tv_sec);
    if (sx.stx_mask & STATX_ATIME) s.Accessed = LocalTimeAt(sx.stx_atime.tv_sec);
    if (!writable) s.Attributes |= FileAttributeReadOnly;
    const std::string name = BaseName(path);
    if (!name.empty() && name.front() == '.') s.Attributes |= FileAttributeHidden;
    if ((sx.stx_attributes_mask & STATX_ATTR_COMPRESSED) && (sx.stx_attributes & STATX_ATTR_COMPRESSED))
        s.Attributes |= FileAttributeCompressed;
    return s;
}

constexpr unsigned StampFields = STATX_BASIC_STATS | STATX_BTIME;

}  // namespace

FileStamp ReadFileStamp(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, StampFields, &sx) != 0) return {};
    return StampOf(sx, ::access(path.c_str(), W_OK) == 0, path);
}

FileStamp ReadFileStamp(int fd, const std::string& path) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, StampFields, &sx) != 0) return {};
    int writable = ::faccessat(fd, "", W_OK, AT_EMPTY_PATH);
    // Systems whose faccessat cannot check a descriptor ask by name.
    if (writable != 0 && (errno == EINVAL || errno == ENOSYS)) writable = ::access(path.c_str(), W_OK);
    return StampOf(sx, writable == 0, path);
}

RenameResult RenameFileByLink(const std::string& from, const std::string& to) {
    return RenameFileByLinkWith(from, to, {});
}

RenameResult RenameFileByLinkWith(const std::string& from, const std::string& to,
                                  const std::function<void()>& betweenSteps) {
    if (HasInvalidNameCharacter(BaseName(to))) return {RenameOutcome::InvalidName, {}};
    // link() refuses an existing target, so nothing can be replaced.
    if (::link(from.c_str(), to.c_str()) != 0) return Fail(errno);
    if (betweenSteps) betweenSteps();
    // The old name is removed only while it still names the file that was
    // linked: a file another program put there meanwhile stays, and the
    // renamed file is the one under the new name.
    struct stat linked {}, old {};
    if (::lstat(to.c_str(), &linked) != 0) return Fail(errno);
    if (::lstat(from.c_str(), &old) != 0 || old.st_dev != linked.st_dev || old.st_ino != linked.st_ino)
        return {RenameOutcome::Renamed, {}};
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        ::unlink(to.c_str());  // back to the one old name
        return Fail(err);
    }
    return {RenameOutcome::Renamed, {}};
}

RenameResult RenameFileNoReplace(const std::string& from, const std::string& to) {
    if (HasInvalidNameCharacter(BaseName(to))) return {RenameOutcome::InvalidName, {}};
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {RenameOutcome::Renamed, {}};
    const int err = errno;
    // Filesystems without the flag (and old kernels) say so; fall back to
    // link and remove, which cannot replace either.
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) return RenameFileByLink(from, to);
    return Fail(err);
}

#endif

}  // namespace kx
