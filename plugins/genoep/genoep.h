// The C entry points of the original-entry-point finder plug-in.
//
// Both take the address of a variable of the caller's (the answer is written
// there too), the file's path as a zero-terminated 8-bit string and the
// constant 0x50456944, and return the original entry point as a virtual
// address (image base added), or 0 when there is none: not a PE image, an
// unreadable file, an entry point in no section, a packer whose tail jump
// cannot be read from the file, or a wrong constant. The file is only read,
// never loaded or run.
//
// DoMyJob answers in 32 bits: an address that does not fit (a PE32+ image
// based above 4 GiB) gives 0 there, and DoMyJob64 gives it whole.
#pragma once

#include <cstdint>

#ifdef _WIN32
#define KX_GENOEP_EXPORT extern "C" __declspec(dllexport)
#else
#define KX_GENOEP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KX_GENOEP_EXPORT std::uint32_t DoMyJob(std::uint32_t* result, const char* path, std::uint32_t magic);
KX_GENOEP_EXPORT std::uint64_t DoMyJob64(std::uint64_t* result, const char* path, std::uint32_t magic);
