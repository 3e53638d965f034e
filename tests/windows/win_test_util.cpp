/*
 * Provides the shared helpers for the Windows tests. Paths move between UTF-8 strings and wide
 * Windows calls through Path, Utf8 and Wide. TempDir makes a uniquely named folder and removes it
 * with all its contents on destruction. RunCli builds a quoted wide command line and starts
 * kestrix-cli.exe from ProgramFolder, with standard output and error redirected to files in its
 * own TempDir. It then waits for the process to exit and reads both files back.
 */
#include "win_test_util.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kxwin {

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string Slurp(const std::wstring& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring Quote(const std::wstring& a) {
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are counted and held back until the next character is known. Before a quote,
        // they are doubled and one more escapes the quote. Otherwise they stay as they are. For
        // example, a\"b becomes "a\\\"b", which CommandLineToArgvW reads back as a\"b.
        if (c == L'"') q.append(backslashes * 2 + 1, L'\\');
        else q.append(backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(backslashes * 2, L'\\');
    return q + L"\"";
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    // Inheritable handles let the child process use them as its standard handles. Read and write
    // sharing lets the files be opened again while these handles are open.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TempDir::TempDir() {
    // Process id plus a shared atomic counter keeps names apart, both within one run and across
    // test processes running at once.
    static std::atomic<int> counter{0};
    const fs::path p = fs::temp_directory_path() /
                       ("kx_win_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(counter++));
    fs::create_directories(p);
    // make_preferred gives backslash separators. Trailing backslashes are trimmed, but never below
    // three characters, so a root like "C:\" keeps its own.
    path_ = Utf8(p.lexically_normal().make_preferred());
    while (path_.size() > 3 && path_.back() == '\\') path_.pop_back();
}

TempDir::~TempDir() {
    // Errors go to ec, so the destructor never throws.
    std::error_code ec;
    // Read-only, hidden and system files must lose those before removal.
    for (auto it = fs::recursive_directory_iterator(Path(path_), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(Path(path_), ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    // The name may contain backslash subfolders such as "sub\c.txt". Their folders are created
    // before the file is written.
    const fs::path p = Path(file(name));
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Utf8(p);
}

std::string ProgramFolder() {
    wchar_t buffer[32768];
    // n is the number of wide characters copied into the buffer.
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    std::wstring exe(buffer, n);
    return Utf8(fs::path(exe).parent_path());
}

RunResult RunCli(const std::vector<std::string>& args) {
    TempDir capture;
    const std::wstring outPath = Wide(capture.file("stdout")), errPath = Wide(capture.file("stderr"));
    const std::wstring exe = Wide(ProgramFolder() + "\\kestrix-cli.exe");
    // The executable is quoted too, so a folder with spaces stays one token.
    std::wstring commandLine = Quote(exe);
    for (const std::string& a : args) commandLine += L" " + Quote(Wide(a));

    // Standard input reads from NUL, so the child sees end of input at once.
    HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = Inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = Inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // Handle inheritance must be on for the redirected handles to reach the child. commandLine is
    // passed as a writable buffer because CreateProcessW takes a non-const one.
    const BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &si, &pi);
    // The parent's copies are closed right after the start, whether or not it succeeded.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) throw std::runtime_error("kestrix-cli.exe could not be started");
    WaitForSingleObject(pi.hProcess, INFINITE);
    RunResult r;
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The output files are read after the process has exited and before capture removes its folder
    // on return.
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    return r;
}

}  // namespace kxwin
