/*
 * Converts between UTF-8 and UTF-16 around calls into the Windows API, and turns system error
 * codes into one-line UTF-8 messages.
 */
#ifdef _WIN32

#include "win_text.h"

#include <windows.h>

namespace kx {

namespace {

std::wstring Decode(UINT codePage, DWORD flags, std::string_view text) {
    if (text.empty()) return {};
    // The first call, without a buffer, only measures the UTF-16 length and the second fills a
    // string of exactly that size; a length of zero means failure and yields an empty string.
    const int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    // With MB_ERR_INVALID_CHARS any invalid UTF-8 sequence makes decoding fail and return empty,
    // which sends the text to the system code page as a second reading.
    std::wstring w = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    if (!w.empty()) return w;
    return Decode(CP_ACP, 0, text);
}

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string SystemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer) text = Utf8FromWide(std::wstring_view(buffer, n));
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
    if (text.empty()) text = "System error";
    return text + " (error " + std::to_string(code) + ")";
}

}  // namespace kx

#endif
