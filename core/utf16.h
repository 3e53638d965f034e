// UTF-16 text from a file (resources, certificate names) to UTF-8.
// Unpaired surrogates become U+FFFD; nothing is read beyond `bytes`.
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_view.h"

namespace kx {

inline void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The UTF-16 code units of `bytes` (an odd last byte is ignored), little- or
// big-endian. Stops at the first zero unit when `stopAtZero`.
inline std::string Utf16ToUtf8(ByteView bytes, bool bigEndian, bool stopAtZero) {
    std::string out;
    const std::uint64_t units = bytes.size() / 2;
    auto unit = [&](std::uint64_t i) -> std::uint32_t {
        const std::uint8_t* p = bytes.data() + 2 * i;
        return bigEndian ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
    };
    for (std::uint64_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        if (u == 0 && stopAtZero) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);
    }
    return out;
}

}  // namespace kx
