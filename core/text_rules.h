// Small text rules that every reader and every face shares: ASCII letter
// case, hexadecimal digits and digit grouping. The texts are 8-bit
// (Windows-1252 for the databases, raw bytes for the file's own names): only
// the ASCII letters a-z and A-Z ever change case, every other byte stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// The sixteen digits of the program's hexadecimal texts, upper case.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr char AsciiUpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char c) {
    c = AsciiUpperChar(c);
    return (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}
// The value of an upper-case hexadecimal digit ("0"-"9", "A"-"F"), or -1:
// the program's own hex texts are upper case, so a lower-case digit of a
// signature can never equal a digit of them.
constexpr int UpperHexDigitValue(char c) {
    return (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

std::string AsciiUpper(std::string_view s);
std::string AsciiLower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// `s` without the blanks (space, tab, form feed, vertical tab, carriage
// return) at its ends.
std::string_view TrimBlanks(std::string_view s);

// The bytes as hexadecimal text: two upper-case digits per byte, high half
// first, no separators, in file order.
std::string HexText(const std::uint8_t* data, std::size_t size);

// The decimal digits of `n` in groups of three from the right, `separator`
// between the groups: GroupDigits(1234567, ".") is "1.234.567".
std::string GroupDigits(std::uint64_t n, std::string_view separator);

}  // namespace kx
