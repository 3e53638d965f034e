// Helpers of the Windows tests: UTF-8 paths, a temporary folder, files with
// given bytes, and running kestrix-cli.exe.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kxwin {

namespace fs = std::filesystem;

inline fs::path Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
inline std::string Utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}
inline std::wstring Wide(const std::string& utf8) { return Path(utf8).wstring(); }

// A fresh folder under the temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, as Windows writes it ("C:\...\kx_win_1234_5").
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
    // Writes `bytes` to `name` (folders on the way are made); returns the path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

struct RunResult {
    DWORD exitCode = ~0u;
    std::string out;
    std::string err;
};

// Runs kestrix-cli.exe (beside the test program) with `args`, each quoted
// as CommandLineToArgvW reads them, standard input empty, no console window.
RunResult RunCli(const std::vector<std::string>& args);

// The folder of the running test program.
std::string ProgramFolder();

}  // namespace kxwin
