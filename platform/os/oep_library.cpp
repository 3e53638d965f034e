/*
 * Loads an OEP finder plug-in library and calls its entry point with a file path. CallOepLibrary
 * keeps each successfully loaded Library in a static map keyed by its path, guarded by a mutex,
 * and returns an error text instead when loading failed. It prefers the DoMyJob64 export over
 * DoMyJob and passes a zeroed scratch value, the path argument and kOepLibraryMagic. On Windows
 * the path argument is converted to the ANSI code page when that conversion loses nothing.
 */
#include "oep_library.h"

#include <map>
#include <mutex>

#ifdef _WIN32
#include <windows.h>

#include "win_text.h"
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace kx {

namespace {

using DoMyJobFn = std::uint32_t (*)(std::uint32_t*, const char*, std::uint32_t);
using DoMyJob64Fn = std::uint64_t (*)(std::uint64_t*, const char*, std::uint32_t);

// Either entry point may be null when the library lacks that export; a non-empty error means the
// load itself failed. The module handle is not kept, so a loaded library stays loaded.
struct Library {
    DoMyJobFn narrow = nullptr;
    DoMyJob64Fn wide = nullptr;
    std::string error;
};

#ifdef _WIN32

Library Load(const std::string& path) {
    Library lib;
    // No "cannot find the DLL" box from the system: a missing or broken
    // plug-in is reported as an error text.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE h = LoadLibraryExW(WideFromUtf8(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read before SetErrorMode runs, so that restoring the mode cannot overwrite the load's error
    // code.
    const DWORD err = GetLastError();
    SetErrorMode(oldMode);
    if (!h) {
        lib.error = SystemErrorText(err);
        return lib;
    }
    lib.narrow = reinterpret_cast<DoMyJobFn>(reinterpret_cast<void*>(GetProcAddress(h, "DoMyJob")));
    lib.wide = reinterpret_cast<DoMyJob64Fn>(reinterpret_cast<void*>(GetProcAddress(h, "DoMyJob64")));
    return lib;
}

#else

Library Load(const std::string& path) {
    Library lib;
    // RTLD_NOW resolves every symbol at load, so a plug-in with unresolved imports fails here with
    // dlerror text rather than at the first call.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        lib.error = e ? e : "unknown error";
        return lib;
    }
    lib.narrow = reinterpret_cast<DoMyJobFn>(::dlsym(h, "DoMyJob"));
    lib.wide = reinterpret_cast<DoMyJob64Fn>(::dlsym(h, "DoMyJob64"));
    return lib;
}

#endif

}  // namespace

const char* OepLibraryFileName() {
#ifdef _WIN32
    return "GenOEP.dll";
#else
    return "libGenOEP.so";
#endif
}

std::string ExecutableFolder() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    // A result that fills the buffer may be cut short, so the buffer doubles from MAX_PATH (260,
    // 520, 1040, ...) and gives up once it reaches 32768 characters.
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
    const std::size_t slash = buffer.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : Utf8FromWide(std::wstring_view(buffer).substr(0, slash));
#else
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminating null, and a result that fills the buffer may be cut short, so
    // that case also gives an empty folder.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    const std::string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
#endif
}

std::string OepLibraryPathArgument(const std::string& path) {
#ifdef _WIN32
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return path;
    BOOL lossy = FALSE;
    // This first call only measures the result. WC_NO_BEST_FIT_CHARS together with the lossy flag
    // catches any character the ANSI code page cannot hold, and in that case the UTF-8 path is
    // passed unchanged.
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return path;
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), ansi.data(), n,
                        nullptr, &lossy);
    return lossy ? path : ansi;
#else
    return path;
#endif
}

OepLibraryCall CallOepLibrary(const std::string& libraryPath, const std::string& filePath) {
    static std::mutex m;
    // The lock covers only the lookup and the load. The plug-in call itself runs outside it, so
    // calls from several threads may overlap.
    static std::map<std::string, Library> loaded;
    Library lib;
    {
        std::lock_guard lock(m);
        auto it = loaded.find(libraryPath);
        if (it == loaded.end()) {
            lib = Load(libraryPath);
            // A failed load is tried again next time (the file may appear).
            if (lib.error.empty()) loaded.emplace(libraryPath, lib);
        } else {
            lib = it->second;
        }
    }
    OepLibraryCall r;
    if (!lib.error.empty()) {
        r.error = "The OEP finder plug-in \"" + libraryPath + "\" could not be loaded: " + lib.error;
        return r;
    }
    const std::string argument = OepLibraryPathArgument(filePath);
    // r.wide tells the caller that the address came from the 64-bit entry point. The scratch value
    // is not read after the call.
    if (lib.wide) {
        std::uint64_t scratch = 0;
        r.address = lib.wide(&scratch, argument.c_str(), kOepLibraryMagic);
        r.wide = true;
        return r;
    }
    if (!lib.narrow) {
        r.error = "The OEP finder plug-in \"" + libraryPath + "\" has no entry point DoMyJob.";
        return r;
    }
    std::uint32_t scratch = 0;
    r.address = lib.narrow(&scratch, argument.c_str(), kOepLibraryMagic);
    return r;
}

}  // namespace kx
