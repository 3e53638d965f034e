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

void walk(const std::string& dir, int depth, std::vector<FileItem>& out) {
    if (depth > MaxWalkDepth) {
        out.push_back({dir, "Folder nesting deeper than " + std::to_string(MaxWalkDepth) + " levels, not walked"});
        return;
    }
    std::vector<Entry> entries;
    std::string error;
    if (!readEntries(dir, entries, error)) {
        out.push_back({dir, error});
        return;
    }
    for (const Entry& e : entries) {
        const std::string path = joinPath(dir, e.name);
        if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A junction or a link to a folder is not followed; a link to a
            // file is listed, and a dangling one gets its error when analysed.
            const DWORD target = GetFileAttributesW(WideFromUtf8(path).c_str());
            const bool folder = target == INVALID_FILE_ATTRIBUTES ? (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                                                  : (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!folder) out.push_back({path, {}});
            continue;
        }
        if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
            walk(path, depth + 1, out);
            continue;
        }
        out.push_back({path, {}});
    }
}

bool isFolder(const std::string& path) {
    // Follows a link given as the argument itself, as the Linux walk does.
    const DWORD a = GetFileAttributesW(WideFromUtf8(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::vector<FileItem> ExpandPaths(const std::vector<std::string>& paths, bool recursive) {
    std::vector<FileItem> out;
    for (const std::string& p : paths) {
        if (recursive && isFolder(p)) {
            walk(p, 0, out);
        } else {
            out.push_back({p, {}});
        }
    }
    return out;
}

}  // namespace kx::cli

#endif
