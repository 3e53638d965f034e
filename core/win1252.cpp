/*
 * Decodes Windows-1252 bytes to UTF-8: bytes 0x80..0x9F are looked up in a 32-entry table, every
 * other byte is its own code point, and each code point is written as one to three UTF-8 bytes.
 */
#include "win1252.h"

namespace kx {

namespace {
// Code points of 0x80..0x9F; the unassigned bytes map to themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes at most suffice because every code point reaching here is below 0x10000; for example
// 0x20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

char32_t Win1252CodePoint(unsigned char byte) {
    // The table is indexed from 0x80, so byte 0x80 reads kHigh[0].
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

std::string Win1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Each input byte yields one to three output bytes, so this size is a lower bound.
    out.reserve(bytes.size());
    for (unsigned char b : bytes) appendUtf8(out, Win1252CodePoint(b));
    return out;
}

}  // namespace kx
