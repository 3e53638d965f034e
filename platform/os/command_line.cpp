/*
 * Gives the program's arguments as UTF-8 and sets up the standard streams. On Linux the argv bytes
 * are passed through and the streams are left alone. On Windows the arguments come from the wide
 * command line, and the streams are switched to binary UTF-8 output.
 */
#include "command_line.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "win_text.h"
#endif

namespace kx {

#ifndef _WIN32

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // Skips the program name; when argc is 0 both ends are argv and the list is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

void PrepareStandardStreams() {}

#else

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argv holds the arguments in the 8-bit code page, which cannot spell
    // every file name; the wide command line can.
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    // When the wide command line cannot be split, this falls back to the 8-bit argv, read the same
    // way as on Linux.
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    std::vector<std::string> args;
    // Index 0 is the program name, so copying starts at 1.
    for (int i = 1; i < n; ++i) args.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
}

void PrepareStandardStreams() {
    // Text still buffered is written before the mode changes.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard error is redirected to a file or pipe, so escape
    // processing is switched on only for a real console.
    if (err != INVALID_HANDLE_VALUE && GetConsoleMode(err, &mode))
        SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

#endif

}  // namespace kx
