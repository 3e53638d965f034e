/*
 * Formats numbers as zero-padded hexadecimal.
 */
#include "core/pe_format.h"

#include "core/text_rules.h"

namespace kx {

// Digits are collected lowest first. The do-while emits "0" for zero, and 0x1A at width 4 gives
// "001A".
std::string HexPad(std::uint64_t value, int width) {
    char buf[16];
    int n = 0;
    do {
        buf[n++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out;
    if (width > n) out.assign(static_cast<std::size_t>(width - n), '0');
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

}  // namespace kx
