// File facts on Windows: the standard attribute data (GetFileAttributesExW)
// with the system's own attribute word and three file times, and the rename
// that never replaces (MoveFileExW without MOVEFILE_REPLACE_EXISTING).
#ifdef _WIN32

#include <windows.h>

#include "file_facts.h"
#include "win_text.h"

namespace kx {

namespace {

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ULL;
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file time as local calendar time; SystemTimeToTzSpecificLocalTime uses
// the zone's daylight-saving rule for that date.
std::optional<LocalFileTime> LocalTimeOf(FILETIME f) {
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&f, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::nullopt;
    return LocalFileTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

// A time of the attribute data: zero means the filesystem keeps none.
std::optional<LocalFileTime> StampTime(FILETIME f) {
    if (f.dwLowDateTime == 0 && f.dwHighDateTime == 0) return std::nullopt;
    return LocalTimeOf(f);
}

RenameResult FailWith(DWORD err) {
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return {RenameOutcome::TargetExists, {}};
    return {RenameOutcome::Failed, SystemErrorText(err)};
}

}  // namespace

std::optional<LocalFileTime> LocalTimeAt(std::int64_t unixSeconds) {
    const std::int64_t minSeconds = -static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
    if (unixSeconds < minSeconds || unixSeconds > INT64_MAX / static_cast<std::int64_t>(kTicksPerSecond) - minSeconds)
        return std::nullopt;
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(unixSeconds - minSeconds) * kTicksPerSecond;
    return LocalTimeOf(FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)});
}

namespace {
FileStamp StampOf(FILETIME created, FILETIME written, FILETIME accessed, DWORD attributes) {
    FileStamp s;
    s.Created = StampTime(created);
    s.Modified = StampTime(written);
    s.Accessed = StampTime(accessed);
    // The core's attribute bits are the system's own.
    s.Attributes = attributes & (FileAttributeReadOnly | FileAttributeHidden | FileAttributeSystem |
                                 FileAttributeArchive | FileAttributeTemporary | FileAttributeCompressed);
    return s;
}
}  // namespace

FileStamp ReadFileStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &a)) return {};
    return StampOf(a.ftCreationTime, a.ftLastWriteTime, a.ftLastAccessTime, a.dwFileAttributes);
}

FileStamp ReadFileStamp(void* handle) {
    BY_HANDLE_FILE_INFORMATION i{};
    if (!GetFileInformationByHandle(static_cast<HANDLE>(handle), &i)) return {};
    return StampOf(i.ftCreationTime, i.ftLastWriteTime, i.ftLastAccessTime, i.dwFileAttributes);
}

RenameResult RenameFileByLink(const std::string& from, const std::string& to) {
    if (HasInvalidNameCharacter(BaseName(to))) return {RenameOutcome::InvalidName, {}};
    const std::wstring wfrom = WideFromUtf8(from), wto = WideFromUtf8(to);
    // CreateHardLinkW refuses an existing target, so nothing can be replaced.
    if (!CreateHardLinkW(wto.c_str(), wfrom.c_str(), nullptr)) return FailWith(GetLastError());
    if (!DeleteFileW(wfrom.c_str())) {
        const DWORD err = GetLastError();
        DeleteFileW(wto.c_str());  // back to the one old name
        return FailWith(err);
    }
    return {RenameOutcome::Renamed, {}};
}

RenameResult RenameFileNoReplace(const std::string& from, const std::string& to) {
    if (HasInvalidNameCharacter(BaseName(to))) return {RenameOutcome::InvalidName, {}};
    // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target
    // in the same step as the rename: there is no gap between check and move.
    if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(), 0)) return {RenameOutcome::Renamed, {}};
    return FailWith(GetLastError());
}

}  // namespace kx

#endif
