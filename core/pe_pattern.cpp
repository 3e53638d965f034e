#include "core/pe_pattern.h"

#include <algorithm>

namespace kx {

namespace {

// A set "[...]" starting at mask[i] (the "["). Sets `end` to the index after
// its "]"; false when there is none.
bool ParseSet(std::string_view mask, std::size_t i, std::size_t& end) {
    const std::size_t close = mask.find(']', i + 1);
    if (close == std::string_view::npos) return false;
    end = close + 1;
    return true;
}

// Whether character `c` belongs to the set whose text lies between "[" and "]".
bool InSet(std::string_view body, char c) {
    bool negate = false;
    if (!body.empty() && body.front() == '!') {
        negate = true;
        body.remove_prefix(1);
    }
    const char u = AsciiUpperChar(c);
    bool found = false;
    for (std::size_t i = 0; i < body.size() && !found; ++i) {
        const char lo = AsciiUpperChar(body[i]);
        if (i + 2 < body.size() && body[i + 1] == '-') {
            const char hi = AsciiUpperChar(body[i + 2]);
            found = u >= lo && u <= hi;
            i += 2;
        } else {
            found = u == lo;
        }
    }
    return found != negate;
}

}  // namespace

MaskResult MatchesMask(std::string_view text, std::string_view mask) {
    // Validate first, so an invalid mask is reported whatever the text.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '[') continue;
        std::size_t end = 0;
        if (!ParseSet(mask, i, end)) return MaskResult::Invalid;
        i = end - 1;
    }
    // Greedy matching with a single back-off point for the last "*": each
    // star retries at most text.size() times, so the work is O(text x mask).
    std::size_t t = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starText = t;
            continue;
        }
        bool ok = false;
        std::size_t next = m + 1;
        if (m < mask.size()) {
            if (mask[m] == '?') {
                ok = true;
            } else if (mask[m] == '[') {
                std::size_t end = 0;
                ParseSet(mask, m, end);
                ok = InSet(mask.substr(m + 1, end - m - 2), text[t]);
                next = end;
            } else {
                ok = AsciiUpperChar(mask[m]) == AsciiUpperChar(text[t]);
            }
        }
        if (ok) {
            ++t;
            m = next;
        } else if (starMask != std::string_view::npos) {
            m = starMask;
            t = ++starText;
        } else {
            return MaskResult::NoMatch;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size() ? MaskResult::Match : MaskResult::NoMatch;
}

HexPattern::HexPattern(std::string_view pattern) {
    // Only the accepted values and the longest fixed run are kept: a pattern
    // is prepared for every signature when the database loads, while the
    // bit-parallel rows are needed only by a scan (Find), which makes them.
    Segment current;
    current.accept.reserve(pattern.size());
    auto finish = [&] {
        Segment& s = current;
        // The longest run of fixed digits, kept as its place and copied once.
        std::size_t runStart = 0, bestStart = 0, bestLength = 0;
        for (std::size_t j = 0; j < s.accept.size(); ++j) {
            const std::uint16_t a = s.accept[j];
            // A position that accepts exactly one value is a fixed digit.
            if (a != 0 && (a & (a - 1)) == 0) {
                if (j + 1 - runStart > bestLength) {
                    bestStart = runStart;
                    bestLength = j + 1 - runStart;
                }
            } else {
                runStart = j + 1;
            }
        }
        s.longestRun.resize(bestLength);
        for (std::size_t j = 0; j < bestLength; ++j)
            s.longestRun[j] = kHexDigits[__builtin_ctz(s.accept[bestStart + j])];
        segments_.push_back(std::move(s));
        current = Segment();
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        ++length_;
        if (c == '*') {
            finish();
            continue;
        }
        std::uint16_t accept = 0;
        if (c == '?') {
            accept = 0xFFFF;
        } else if (c == '[') {
            std::size_t end = 0;
            if (!ParseSet(pattern, i, end)) {
                valid_ = false;
                segments_.clear();
                return;
            }
            const std::string_view body = pattern.substr(i + 1, end - i - 2);
            for (int v = 0; v < 16; ++v)
                if (InSet(body, kHexDigits[v])) accept |= static_cast<std::uint16_t>(1u << v);
            length_ += end - i - 1;
            i = end - 1;
        } else if (const int v = HexDigitValue(c); v >= 0) {
            accept = static_cast<std::uint16_t>(1u << v);
        }  // any other character matches no hexadecimal digit: accept stays 0
        current.accept.push_back(accept);
    }
    finish();
}

bool HexPattern::MatchesHere(const Segment& s, std::string_view hex, std::size_t at) {
    if (at > hex.size() || s.accept.size() > hex.size() - at) return false;
    for (std::size_t j = 0; j < s.accept.size(); ++j) {
        const int v = HexDigitValue(hex[at + j]);
        if (v < 0 || !(s.accept[j] & (1u << v))) return false;
    }
    return true;
}

// The first position p >= from with p + length <= end where the segment
// matches, or npos. Shift-and over 64-bit words: O((end - from) x words).
std::size_t HexPattern::Find(const Segment& s, std::string_view hex, std::size_t from, std::size_t end) {
    const std::size_t len = s.accept.size();
    if (end > hex.size()) end = hex.size();
    if (from > end || len > end - from) return std::string_view::npos;
    if (len == 0) return from;
    if (!s.longestRun.empty() &&
        hex.substr(from, end - from).find(s.longestRun) == std::string_view::npos)
        return std::string_view::npos;
    // Rows (per half-byte value v, the positions that accept v) and state
    // live on the stack for every pattern of a cut database (341 characters
    // = 6 words); longer segments take the heap.
    const std::size_t words = (len + 63) / 64;
    std::uint64_t smallRows[16 * 8], smallState[8];
    std::vector<std::uint64_t> large;
    if (words > 8) large.resize(17 * words);
    std::uint64_t* rows = words > 8 ? large.data() : smallRows;
    std::uint64_t* state = words > 8 ? large.data() + 16 * words : smallState;
    std::fill(rows, rows + 16 * words, 0);
    std::fill(state, state + words, 0);
    for (std::size_t j = 0; j < len; ++j)
        for (unsigned a = s.accept[j]; a != 0; a &= a - 1)
            rows[static_cast<std::size_t>(__builtin_ctz(a)) * words + j / 64] |= std::uint64_t{1} << (j % 64);
    const std::size_t lastWord = (len - 1) / 64;
    const std::uint64_t lastBit = std::uint64_t{1} << ((len - 1) % 64);
    for (std::size_t i = from; i < end; ++i) {
        const int v = HexDigitValue(hex[i]);
        if (v < 0) {
            std::fill(state, state + words, 0);
            continue;
        }
        const std::uint64_t* row = &rows[static_cast<std::size_t>(v) * words];
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t next = (state[w] << 1) | carry;
            carry = state[w] >> 63;
            state[w] = next & row[w];
        }
        if (state[lastWord] & lastBit) return i + 1 - len;
    }
    return std::string_view::npos;
}

bool HexPattern::MatchesAt(std::string_view hex) const {
    if (!valid_ || hex.size() < length_) return false;
    const std::string_view text = hex.substr(0, length_);
    // Without "*" each position covers one character; a set "[...]" is
    // several characters of pattern for one of text, so it cannot cover the
    // pattern's whole length then.
    if (segments_.size() == 1) return segments_[0].accept.size() == length_ && MatchesHere(segments_[0], text, 0);
    // With "*": the first part sits at the start, the last one at the end,
    // and each part between is taken at its earliest place.
    const Segment& first = segments_.front();
    const Segment& last = segments_.back();
    if (!MatchesHere(first, text, 0)) return false;
    const std::size_t lastAt = text.size() - last.accept.size();
    if (first.accept.size() > lastAt || !MatchesHere(last, text, lastAt)) return false;
    std::size_t pos = first.accept.size();
    for (std::size_t k = 1; k + 1 < segments_.size(); ++k) {
        const std::size_t at = Find(segments_[k], text, pos, lastAt);
        if (at == std::string_view::npos) return false;
        pos = at + segments_[k].accept.size();
    }
    return true;
}

bool HexPattern::OccursIn(std::string_view hex) const {
    if (!valid_) return false;
    std::size_t pos = 0;
    for (const Segment& s : segments_) {
        const std::size_t at = Find(s, hex, pos, hex.size());
        if (at == std::string_view::npos) return false;
        pos = at + s.accept.size();
    }
    return true;
}

}  // namespace kx
