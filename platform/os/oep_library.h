// The original-entry-point finder plug-in without Qt: loaded from beside the
// executable (GenOEP.dll with LoadLibraryW on Windows, libGenOEP.so with
// dlopen on Linux) and called through its C entry point
//
//     uint32_t DoMyJob(uint32_t* result, const char* path, uint32_t magic);
//
// with the address of a variable of ours, the file's path as a zero-ended
// 8-bit string and the constant 0x50456944 (DoMyJob64, when the plug-in has
// it, answers addresses above 4 GiB and is preferred).
//
// The path's 8 bits: on Linux the path's own bytes; on Windows the system's
// 8-bit code page where that spells the path exactly (as a plug-in written for
// the original program expects), else UTF-8, which the shipped plug-in reads
// too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kx {

inline constexpr std::uint32_t kOepLibraryMagic = 0x50456944;

// "GenOEP.dll" or "libGenOEP.so".
const char* OepLibraryFileName();

// The folder of the running executable (UTF-8 on Windows), without the
// trailing separator; empty when the system cannot tell.
std::string ExecutableFolder();

struct OepLibraryCall {
    std::optional<std::uint64_t> address;  // set when the plug-in ran
    bool wide = false;                     // DoMyJob64 answered
    std::string error;                     // why it could not run
};

// Loads the library at `libraryPath` (once per path; it stays loaded) and
// runs it on `filePath`.
OepLibraryCall CallOepLibrary(const std::string& libraryPath, const std::string& filePath);

// The 8-bit form of `path` handed to the plug-in (see above).
std::string OepLibraryPathArgument(const std::string& path);

}  // namespace kx
