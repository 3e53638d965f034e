// Text at the edge of the Windows API. Inside Kestrix a path is UTF-8 text
// on Windows (the way it is a byte string on Linux); the system's wide
// functions take UTF-16, so every call that names a file converts here.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace kx {

// UTF-8 to UTF-16. Bytes that are not UTF-8 are read as the system's 8-bit
// code page instead, so an ANSI path handed over by an old caller still works.
std::wstring WideFromUtf8(std::string_view text);

// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Utf8FromWide(std::wstring_view text);

// A system error code as one line of the system's own text, e.g.
// "The system cannot find the file specified." (in English where the
// system has no better language), followed by " (error N)".
std::string SystemErrorText(unsigned long code);

}  // namespace kx

#endif
