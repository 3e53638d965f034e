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

// The names of a folder sorted, and each one's attributes in `kinds`.
bool readEntries(const std::string& dir, std::vector<std::string>& names, std::vector<std::uint32_t>& kinds,
                 std::string& error) {
    std::vector<Entry> entries;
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
    names.reserve(entries.size());
    kinds.reserve(entries.size());
    for (Entry& e : entries) {
        names.push_back(std::move(e.name));
        kinds.push_back(e.attributes);
    }
    return true;
}

bool namesFolder(const std::string& path) {
    // Follows a link given as the argument itself, as the Linux walk does.
    const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

FolderWalk::FolderWalk(const std::string& path) {
    if (!namesFolder(path)) return;
    isFolder_ = true;
    Level root;
    root.dir = path;
    FileItem error;
    if (!enter(std::move(root), error)) rootError_ = std::move(error);
}

bool FolderWalk::read(Level& level, std::string& error) const {
    return readEntries(level.dir, level.names, level.kinds, error);
}

FolderWalk::Step FolderWalk::visit(std::size_t entry, FileItem& item) {
    Level& top = levels_.back();
    const DWORD attributes = top.kinds[entry];
    std::string path = joinPath(top.dir, top.names[entry]);
    std::string().swap(top.names[entry]);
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
