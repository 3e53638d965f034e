// The original-entry-point finder plug-in: a shared library beside the
// executable (libGenOEP.so here, GenOEP.dll on Windows) with the C entry point
//
//     uint32_t DoMyJob(uint32_t* result, const char* path, uint32_t magic);
//
// called with the address of a variable of ours, the file's path and the
// constant 0x50456944; its return value is the original entry point with the
// image base added. A plug-in may also export
//
//     uint64_t DoMyJob64(uint64_t* result, const char* path, uint32_t magic);
//
// for images whose addresses do not fit in 32 bits; it is preferred when present.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

inline constexpr std::uint32_t kOepMagic = 0x50456944;  // the same as kOepLibraryMagic

struct OepResult {
    std::optional<std::uint64_t> address;  // set when the plug-in ran
    bool wide = false;                     // the 64-bit entry point answered
    QString error;                         // why it could not run
};

// Loads the plug-in on first use and runs it on `path`.
OepResult RunOepFinder(const QString& path);

// The plug-in file that RunOepFinder loads (tests point it elsewhere).
QString OepPluginPath();
void SetOepPluginPath(const QString& path);

}  // namespace kx
