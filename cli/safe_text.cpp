#include "cli/safe_text.h"

#include <algorithm>
#include <cstdint>

#include "core/win1252.h"

namespace kx::cli {

namespace {

// The code point of the valid UTF-8 sequence at s[i] and its length, or a
// length of 0 when none starts there (overlong forms, surrogates and values
// above U+10FFFF included).
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};

CodePoint decode(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return {c, 1};
    std::size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
    else return {};
    if (s.size() - i < n) return {};
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, n};
}

// Characters that change what a terminal shows besides themselves: C1
// controls, bidirectional controls, line and paragraph separators.
bool isHostileFormat(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = decode(text, i).length;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Base64(std::string_view bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string PathToUtf8(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t n = decode(path, i).length;
        if (n == 0) {
            out += Win1252ToUtf8(path.substr(i, 1));
            ++i;
        } else {
            out.append(path.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string TerminalSafe(std::string_view text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            const bool lineBreak = c == '\r' || c == '\n';
            const bool control = (c < 0x20 && !(lineBreak && keepLineBreaks)) || c == 0x7F;
            out += control ? '?' : static_cast<char>(c);
            ++i;
            continue;
        }
        const CodePoint cp = decode(text, i);
        if (cp.length == 0) {
            out += static_cast<char>(c);  // not UTF-8: passed on as it is, it cannot form a control
            ++i;
        } else {
            if (isHostileFormat(cp.value)) out += '?';
            else out.append(text.substr(i, cp.length));
            i += cp.length;
        }
    }
    return out;
}

std::string JsonLine(const nlohmann::ordered_json& record) {
    // The writer's output is valid UTF-8 whose only non-ASCII bytes lie inside
    // strings, so escaping code points here escapes them in the strings.
    const std::string json = record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(json.size() + 1);
    for (std::size_t i = 0; i < json.size();) {
        const auto c = static_cast<unsigned char>(json[i]);
        const CodePoint cp = c < 0x80 ? CodePoint{c, 1} : decode(json, i);
        const std::size_t n = cp.length ? cp.length : 1;
        if (cp.length && (cp.value == 0x7F || isHostileFormat(cp.value))) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp.value >> shift) & 0xF];
        } else {
            out.append(json, i, n);
        }
        i += n;
    }
    out += '\n';
    return out;
}

}  // namespace kx::cli
