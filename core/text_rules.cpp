/*
 * Case, trimming, comparison, hex and digit-grouping helpers that work byte by byte, so only the
 * ASCII letters change and every other byte passes through as it is.
 */
#include "core/text_rules.h"

namespace kx {

std::string AsciiUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiUpperChar(c);
    return r;
}

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = AsciiLowerChar(c);
    return r;
}

std::string_view TrimBlanks(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\f\v\r");
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\f\v\r");
    // Here a was found, so b is too and b >= a: for "  ab " a is 2 and b is 3, giving "ab".
    return s.substr(a, b - a + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpperChar(a[i]) != AsciiUpperChar(b[i])) return false;
    return true;
}

std::string HexText(const std::uint8_t* data, std::size_t size) {
    // Each byte becomes two digits, high half first: 0x3C gives "3C".
    std::string out(size * 2, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kHexDigits[data[i] >> 4];
        out[2 * i + 1] = kHexDigits[data[i] & 0xF];
    }
    return out;
}

std::string GroupDigits(std::uint64_t n, std::string_view separator) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + (digits.size() / 3) * separator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // 1234567 has 7 digits, so separators go before i = 1 (6 digits left) and i = 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace kx
