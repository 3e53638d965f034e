// Number formats of the PE pages, viewers and the command-line report:
// upper-case hexadecimal, zero-padded on the left to a minimum width, no
// prefix and no suffix. A value that needs more digits shows all of them.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

// `value` in upper-case hexadecimal with at least `width` digits.
std::string HexPad(std::uint64_t value, int width);

// The usual widths: 8 digits for addresses, sizes and values, 4 for ordinals,
// 16 for the 64-bit ImageBase of a PE32+ image.
inline std::string Hex8(std::uint64_t value) { return HexPad(value, 8); }
inline std::string Hex4(std::uint64_t value) { return HexPad(value, 4); }
inline std::string Hex16(std::uint64_t value) { return HexPad(value, 16); }

}  // namespace kx
