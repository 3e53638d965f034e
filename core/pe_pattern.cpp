#include "core/pe_pattern.h"

#include <algorithm>

namespace kx {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Upper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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
    const char u = Upper(c);
    bool found = false;
    for (std::size_t i = 0; i < body.size() && !found; ++i) {
        const char lo = Upper(body[i]);
        if (i + 2 < body.size() && body[i + 1] == '-') {
            const char hi = Upper(body[i + 2]);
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
                ok = Upper(mask[m]) == Upper(text[t]);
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
    Segment current;
    auto finish = [&] {
        Segment& s = current;
        s.words = (s.accept.size() + 63) / 64;
        s.table.assign(16 * s.words, 0);
        std::string run, best;
        for (std::size_t j = 0; j < s.accept.size(); ++j) {
            const std::uint16_t a = s.accept[j];
            for (int v = 0; v < 16; ++v)
                if (a & (1u << v)) s.table[v * s.words + j / 64] |= std::uint64_t{1} << (j % 64);
            // A position that accepts exactly one value is a fixed digit.
            if (a != 0 && (a & (a - 1)) == 0) {
                run.push_back("0123456789ABCDEF"[__builtin_ctz(a)]);
                if (run.size() > best.size()) best = run;
            } else {
                run.clear();
            }
        }
        s.longestRun = best;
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
                if (InSet(body, "0123456789ABCDEF"[v])) accept |= static_cast<std::uint16_t>(1u << v);
            length_ += end - i - 1;
            i = end - 1;
        } else if (const int v = HexValue(c); v >= 0) {
            accept = static_cast<std::uint16_t>(1u << v);
        }  // any other character matches no hexadecimal digit: accept stays 0
        current.accept.push_back(accept);
    }
    finish();
}

bool HexPattern::MatchesHere(const Segment& s, std::string_view hex, std::size_t at) {
    if (at > hex.size() || s.accept.size() > hex.size() - at) return false;
    for (std::size_t j = 0; j < s.accept.size(); ++j) {
        const int v = HexValue(hex[at + j]);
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
    // The state lives on the stack for every pattern of a cut database
    // (341 characters = 6 words); longer segments take the heap.
    std::uint64_t small[8] = {};
    std::vector<std::uint64_t> large;
    if (s.words > 8) large.assign(s.words, 0);
    std::uint64_t* state = s.words > 8 ? large.data() : small;
    const std::size_t lastWord = (len - 1) / 64;
    const std::uint64_t lastBit = std::uint64_t{1} << ((len - 1) % 64);
    for (std::size_t i = from; i < end; ++i) {
        const int v = HexValue(hex[i]);
        if (v < 0) {
            std::fill(state, state + s.words, 0);
            continue;
        }
        const std::uint64_t* row = &s.table[static_cast<std::size_t>(v) * s.words];
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w < s.words; ++w) {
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

std::string HexText(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.resize(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 0xF];
    }
    return out;
}

}  // namespace kx
