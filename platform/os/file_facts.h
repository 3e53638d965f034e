// File facts from the operating system: the three times in local time and
// the attribute word, and the rename that never replaces another file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/content_info.h"

namespace kx {

// A moment in seconds since 1 January 1970 UTC, as local calendar time with
// the offset from UTC that was in force at that moment (daylight saving
// included). Absent when the moment cannot be represented.
std::optional<LocalFileTime> LocalTimeAt(std::int64_t unixSeconds);

// Times and attributes of the file at `path`, looked up by name (a file
// opened for analysis is stamped from its descriptor: MappedFile::open). On Linux: the birth time where
// the filesystem records it; read-only when the user may not write the file;
// hidden when the name starts with "."; compressed when the filesystem says
// so. Archive, system and temporary do not exist there and stay clear. A
// failed query gives absent times and no attributes.
FileStamp ReadFileStamp(const std::string& path);

#ifdef _WIN32
// The same facts of the file open as `handle` (a HANDLE).
FileStamp ReadFileStamp(void* handle);
#else
// The same facts of the file open as `fd`; `path` is its name as given (the
// hidden mark comes from the name).
FileStamp ReadFileStamp(int fd, const std::string& path);
#endif

// True when `name` (one file name, no folder) contains a character a file
// name cannot hold on Windows: \ / : * ? " < > |
bool HasInvalidNameCharacter(std::string_view name);

enum class RenameOutcome {
    Renamed,
    TargetExists,  // a file or folder of the new name exists: nothing changed
    InvalidName,   // the new name holds a character Windows refuses: nothing changed
    Failed,        // any other failure (see the message)
};
struct RenameResult {
    RenameOutcome Outcome = RenameOutcome::Failed;
    std::string Error;  // the system's reason for Failed
};

// Renames `from` to `to` without ever replacing an existing file, even one
// that appears between a check and the rename: the system's no-replace
// rename where the filesystem has it, else a hard link to the new name
// followed by removing the old one.
RenameResult RenameFileNoReplace(const std::string& from, const std::string& to);

// The link-and-remove form on its own (used where the no-replace rename is
// not supported; tests call it directly).
RenameResult RenameFileByLink(const std::string& from, const std::string& to);

#ifndef _WIN32
// The link-and-remove form with `betweenSteps` run after the link and before
// the old name is removed (tests put another file on the old name there).
RenameResult RenameFileByLinkWith(const std::string& from, const std::string& to,
                                  const std::function<void()>& betweenSteps);
#endif

}  // namespace kx
