// The folder walk on Windows: FindFirstFileExW, names sorted like the Linux
// walk (bytewise on UTF-8), paths joined with "\" as Windows writes them.
// Junctions and symbolic links to folders are reparse points: they are never
// entered, so no link can make the walk loop; links to files are listed.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>

#include "cli/file_list.h"
#include "platform/os/win_text.h"

namespace kx::cli {

namespace {

struct Entry {
    std::string name;
    DWORD attributes = 0;
};

std::string joinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/' || dir.back() == ':')) return dir + name;
    return dir + "\\" + name;
}

bool readEntries(const std::string& dir, std::vector<Entry>& entries, std::string& error) {
    WIN32_FIND_DATAW fd{};
    const std::wstring pattern = WideFromUtf8(joinPath(dir, "*"));
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) return true;  // an empty drive root has not even "."
        error = SystemErrorText(err);
        return false;
    }
    do {
        const std::wstring_view n(fd.cFileName);
        if (n == L"." || n == L"..") continue;
        entries.push_back({Utf8FromWide(n), fd.dwFileAttributes});
    } while (FindNextFileW(h, &fd));
    const DWORD err = GetLastError();
    FindClose(h);
    if (err != ERROR_NO_MORE_FILES) {
        error = SystemErrorText(err);
        return false;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

bool namesFolder(const std::string& path) {
    // Follows a link given as the argument itself, as the Linux walk does.
    const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

struct FolderWalk::Level {
    std::string dir;
    std::vector<Entry> entries;
    std::size_t done = 0;  // entries already walked
};

FolderWalk::FolderWalk(const std::string& path) {
    if (!namesFolder(path)) return;
    isFolder_ = true;
    FileItem error;
    Level root;
    root.dir = path;
    if (!enter(std::move(root), error)) rootError_ = std::move(error);
}

FolderWalk::~FolderWalk() = default;

bool FolderWalk::enter(Level&& level, FileItem& item) {
    if (levels_.size() > static_cast<std::size_t>(MaxWalkDepth)) {
        item = {level.dir, "Folder nesting deeper than " + std::to_string(MaxWalkDepth) + " levels, not walked"};
        return false;
    }
    std::string error;
    if (!readEntries(level.dir, level.entries, error)) {
        item = {level.dir, error};
        return false;
    }
    levels_.push_back(std::move(level));
    return true;
}

FolderWalk::Step FolderWalk::step(FileItem& item) {
    if (levels_.empty()) return Step::End;
    Level& top = levels_.back();
    if (top.done == top.entries.size()) {
        levels_.pop_back();
        return Step::Moved;
    }
    const DWORD attributes = top.entries[top.done].attributes;
    std::string path = joinPath(top.dir, top.entries[top.done].name);
    std::string().swap(top.entries[top.done++].name);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A junction or a link to a folder is not followed; a link to a
        // file is listed, and a dangling one gets its error when analysed.
        const DWORD target = GetFileAttributesW(WideFromUtf8(path).c_str());
        const bool folder = target == INVALID_FILE_ATTRIBUTES ? (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                                              : (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder) return Step::Moved;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        Level sub;
        sub.dir = std::move(path);
        return enter(std::move(sub), item) ? Step::Moved : Step::Item;
    }
    item = {std::move(path), {}};
    return Step::Item;
}

}  // namespace kx::cli

#endif
