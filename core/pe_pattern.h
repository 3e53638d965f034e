// The pattern rule of the PE signatures: a mask matched against a text.
//
// In a mask, "?" matches exactly one character, "*" any run of characters
// (none included), "[...]" one character of a set ("[!...]" one character not
// in it; "a-f" is a range), and every other character the same character
// without regard to ASCII case. The mask must cover the whole text. A "["
// without its "]" makes the mask invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_rules.h"  // HexText: the texts the patterns are matched against

namespace kx {

enum class MaskResult { NoMatch, Match, Invalid };

// The rule over any text, character by character. Bounded: O(text x mask).
MaskResult MatchesMask(std::string_view text, std::string_view mask);

// A pattern prepared for matching against the hexadecimal text of bytes (two
// upper-case digits per byte, high half first), one half-byte per character.
// Gives the same answers as MatchesMask over such texts, in bounded time:
// each fixed part is found by a bit-parallel scan, after a quick test for its
// longest run of fixed digits.
class HexPattern {
public:
    HexPattern() = default;
    explicit HexPattern(std::string_view pattern);

    // False when the mask is invalid (a "[" without "]").
    bool valid() const { return valid_; }
    // The pattern's length in characters, wildcards and "*" included.
    std::size_t length() const { return length_; }

    // MatchesMask(first length() characters of `hex`, pattern): the anchored
    // test of the entry-point detection. False when `hex` is shorter.
    bool MatchesAt(std::string_view hex) const;
    // MatchesMask(hex, "*" + pattern + "*"): the pattern occurs anywhere in
    // `hex`, at any half-byte position.
    bool OccursIn(std::string_view hex) const;

private:
    // A run of mask positions between two "*": per position, the set of
    // half-byte values it accepts (bit v for value v).
    struct Segment {
        std::vector<std::uint16_t> accept;
        std::string longestRun;  // longest run of fixed digits, upper case
    };
    static std::size_t Find(const Segment& s, std::string_view hex, std::size_t from, std::size_t end);
    static bool MatchesHere(const Segment& s, std::string_view hex, std::size_t at);

    std::vector<Segment> segments_;  // split at "*"
    std::size_t length_ = 0;
    bool valid_ = true;
};

}  // namespace kx
