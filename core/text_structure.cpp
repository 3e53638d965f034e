/*
 * Tells what structured text a file's first StructureWindowBytes hold, and answers the "@" lines
 * that test those findings. Decode turns the window into one string (UTF-8 from a UTF-16 or UTF-32
 * byte-order mark, or the bytes as they are), and Lines splits it. ReadTextStructure then runs the
 * readers, most only when the text's first non-blank character can open their shape, and each
 * fills its own fields of TextStructure. Only when none of the clear shapes was found does it fall
 * back to GuessTable and then GuessSourceLanguage. StructuralLineHolds matches a "@test:arg" line
 * against the TextStructure that ReadTextStructure returned.
 */
#include "core/text_structure.h"

#include <algorithm>

#include "core/source_guess.h"
#include "core/text_rules.h"

namespace kx {

namespace {

// --- decoding -------------------------------------------------------------

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Only ASCII letters fold, so "<!doctype" matches "<!DOCTYPE".
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Control characters that plain text does not hold (tab, line feed, vertical
// tab, form feed, carriage return and escape are text).
bool IsBinaryControl(std::uint32_t c) {
    // Only values below 0x20 are tested: DEL and bytes from 0x80 up pass, so 8-bit text in any
    // code page is kept.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1B;
}

// Writes one code point, already checked to be at most U+10FFFF and no surrogate, in 1 to 4 bytes:
// U+00E9 gives C3 A9, since 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Result of Decode: Encoding stays None when the window is not text, and ReadTextStructure then
// stops there.
struct Decoded {
    TextEncoding Encoding = TextEncoding::None;
    std::string Text;  // UTF-8 (or the file's own 8-bit bytes), without the byte-order mark
};

// Wide text after its byte-order mark, decoded to UTF-8; none when a code
// unit is not text (a control character, a lone surrogate, beyond U+10FFFF).
bool DecodeWide(ByteView w, std::size_t unit, bool little, Decoded& d) {
    const std::uint64_t units = w.size() / unit;  // a unit cut by the window's end is left out
    d.Text.reserve(static_cast<std::size_t>(units));
    // Assembles one unit most significant byte first; for little-endian it takes the unit's bytes
    // from last to first, so UTF-16LE 41 00 gives 0x0041.
    auto read = [&](std::uint64_t i) -> std::uint32_t {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < unit; ++b) {
            const std::uint32_t byte = w.u8z(i * unit + (little ? unit - 1 - b : b));
            v = (v << 8) | byte;
        }
        return v;
    };
    for (std::uint64_t i = 0; i < units; ++i) {
        std::uint32_t c = read(i);
        // A high surrogate needs a low one after it: D83D then DE00 give 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A low surrogate met first, or any surrogate value in UTF-32, takes the
        // next branch and rejects the text.
        if (unit == 2 && c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units) break;  // a pair cut by the window's end
            const std::uint32_t lo = read(i + 1);
            if (lo < 0xDC00 || lo > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        // One such unit rejects the whole text rather than being dropped; unlike the 8-bit path,
        // DEL is rejected here too.
        if (c > 0x10FFFF || IsBinaryControl(c) || c == 0x7F) return false;
        AppendUtf8(d.Text, c);
    }
    // A mark with nothing decodable after it is not text.
    return !d.Text.empty();
}

Decoded Decode(ByteView w) {
    Decoded d;
    const auto b = [&](std::uint64_t i) { return w.u8z(i); };
    struct Mark {
        TextEncoding enc;
        std::size_t length, unit;
        bool little;
    };
    std::optional<Mark> mark;
    // UTF-32LE is tested before UTF-16LE because its mark FF FE 00 00 begins with the UTF-16LE
    // mark FF FE.
    if (w.size() >= 4 && b(0) == 0xFF && b(1) == 0xFE && b(2) == 0 && b(3) == 0)
        mark = Mark{TextEncoding::Utf32Le, 4, 4, true};
    else if (w.size() >= 4 && b(0) == 0 && b(1) == 0 && b(2) == 0xFE && b(3) == 0xFF)
        mark = Mark{TextEncoding::Utf32Be, 4, 4, false};
    else if (w.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE)
        mark = Mark{TextEncoding::Utf16Le, 2, 2, true};
    else if (w.size() >= 2 && b(0) == 0xFE && b(1) == 0xFF)
        mark = Mark{TextEncoding::Utf16Be, 2, 2, false};
    if (mark) {
        // When wide decoding fails, the partial text is dropped and Encoding stays None, so the
        // window counts as not text.
        if (DecodeWide(w.tail(mark->length), mark->unit, mark->little, d)) d.Encoding = mark->enc;
        else d.Text.clear();
        return d;
    }
    // Without a wide mark the bytes are taken as they are, UTF-8 or an 8-bit code page alike,
    // after an optional UTF-8 mark; a single binary control byte anywhere rejects the whole
    // window.
    std::size_t start = 0;
    d.Encoding = TextEncoding::Plain;
    if (w.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        start = 3;
        d.Encoding = TextEncoding::Utf8Bom;
    }
    const ByteView rest = w.tail(start);
    for (std::uint64_t i = 0; i < rest.size(); ++i)
        if (IsBinaryControl(rest.data()[i])) return Decoded{};
    d.Text.assign(reinterpret_cast<const char*>(rest.data()), static_cast<std::size_t>(rest.size()));
    // White space alone does not count as text.
    if (d.Text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return Decoded{};
    return d;
}

// --- lines ----------------------------------------------------------------

// The lines of a text, at most MaxStructureLines, without their line breaks;
// a last line cut by the window's end is left out.
std::vector<std::string_view> Lines(std::string_view t, bool cut) {
    std::vector<std::string_view> out;
    std::size_t p = 0;
    // A text that ends in a line break gives no empty last line, since the loop stops once p
    // reaches the end.
    while (p < t.size() && out.size() < static_cast<std::size_t>(MaxStructureLines)) {
        std::size_t e = t.find('\n', p);
        if (e == std::string_view::npos) {
            if (!cut) out.push_back(t.substr(p));
            break;
        }
        std::string_view line = t.substr(p, e - p);
        // CR LF endings lose their CR; a lone CR is not a break, so text with CR breaks alone
        // stays one line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        p = e + 1;
    }
    return out;
}


bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool AllDigits(std::string_view s) {
    // Empty is not all digits, so "" never passes as a number here.
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// --- JSON -----------------------------------------------------------------

class JsonReader {
public:
    // Cut means the text ended inside a value, which is acceptable only when the window itself was
    // cut; Bad means the text is not JSON.
    enum class R { Ok, Cut, Bad };
    explicit JsonReader(std::string_view t) : t_(t) {}
    std::size_t pos() const { return p_; }
    void skipSpace() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
    }
    // A whole object or array at the current place.
    R container() {
        skipSpace();
        // Only an object or array counts, so a line holding a bare number or string is never taken
        // as JSON.
        if (p_ >= t_.size() || (t_[p_] != '{' && t_[p_] != '[')) return R::Bad;
        return value(0);
    }

private:
    R value(int depth) {
        skipSpace();
        if (p_ >= t_.size()) return R::Cut;
        const char c = t_[p_];
        if (c == '{' || c == '[') {
            // Nesting beyond MaxJsonDepth is Bad, which also bounds the recursion on deeply nested
            // input.
            if (depth >= MaxJsonDepth) return R::Bad;
            return c == '{' ? object(depth + 1) : array(depth + 1);
        }
        if (c == '"') return string();
        if (c == '-' || IsDigit(c)) return number();
        for (std::string_view word : {"true", "false", "null"}) {
            const std::string_view have = t_.substr(p_, word.size());
            if (have == word) {
                p_ += word.size();
                return R::Ok;
            }
            // A literal cut by the end of the text, such as "tr" at the very end, is Cut rather
            // than Bad, as the rest may lie beyond the window.
            if (p_ + have.size() == t_.size() && StartsWith(word, have)) return R::Cut;
        }
        return R::Bad;
    }
    R object(int depth) {
        ++p_;  // "{"
        skipSpace();
        if (p_ >= t_.size()) return R::Cut;
        if (t_[p_] == '}') {
            ++p_;
            return R::Ok;
        }
        while (true) {
            skipSpace();
            if (p_ >= t_.size()) return R::Cut;
            // Keys must be strings; a Cut or Bad from the string reader passes up unchanged.
            if (t_[p_] != '"') return R::Bad;
            if (R r = string(); r != R::Ok) return r;
            skipSpace();
            if (p_ >= t_.size()) return R::Cut;
            if (t_[p_] != ':') return R::Bad;
            ++p_;
            if (R r = value(depth); r != R::Ok) return r;
            skipSpace();
            if (p_ >= t_.size()) return R::Cut;
            if (t_[p_] == '}') {
                ++p_;
                return R::Ok;
            }
            if (t_[p_] != ',') return R::Bad;
            ++p_;
        }
    }
    R array(int depth) {
        ++p_;  // "["
        skipSpace();
        if (p_ >= t_.size()) return R::Cut;
        if (t_[p_] == ']') {
            ++p_;
            return R::Ok;
        }
        while (true) {
            if (R r = value(depth); r != R::Ok) return r;
            skipSpace();
            if (p_ >= t_.size()) return R::Cut;
            if (t_[p_] == ']') {
                ++p_;
                return R::Ok;
            }
            if (t_[p_] != ',') return R::Bad;
            ++p_;
        }
    }
    R string() {
        ++p_;  // opening quote
        while (p_ < t_.size()) {
            const unsigned char c = static_cast<unsigned char>(t_[p_]);
            if (c == '"') {
                ++p_;
                return R::Ok;
            }
            if (c < 0x20) return R::Bad;
            if (c == '\\') {
                if (p_ + 1 >= t_.size()) return R::Cut;
                const char e = t_[p_ + 1];
                if (e == 'u') {
                    for (std::size_t i = 0; i < 4; ++i) {
                        if (p_ + 2 + i >= t_.size()) return R::Cut;
                        if (HexDigitValue(t_[p_ + 2 + i]) < 0) return R::Bad;
                    }
                    p_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) return R::Bad;
                p_ += 2;
                continue;
            }
            ++p_;
        }
        // The text ended before the closing quote.
        return R::Cut;
    }
    R number() {
        const std::size_t start = p_;
        if (t_[p_] == '-') ++p_;
        auto digits = [&] {
            const std::size_t from = p_;
            while (p_ < t_.size() && IsDigit(t_[p_])) ++p_;
            return p_ - from;
        };
        if (p_ >= t_.size()) return R::Cut;
        // A leading 0 takes no more digits: in "012" the number ends after 0, and the caller,
        // finding "1" where it wants "," or a closer, answers Bad.
        if (t_[p_] == '0') ++p_;
        else if (digits() == 0) return R::Bad;
        if (p_ < t_.size() && t_[p_] == '.') {
            ++p_;
            // A "." with no digits after it is Cut at the end of the text and Bad elsewhere, since
            // "1." at the end may go on as "1.5" beyond it; the exponent below works the same way.
            if (digits() == 0) return p_ >= t_.size() ? R::Cut : R::Bad;
        }
        if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
            ++p_;
            if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
            if (digits() == 0) return p_ >= t_.size() ? R::Cut : R::Bad;
        }
        // A number that runs to the end of a cut window may go on after it.
        if (p_ >= t_.size() && p_ > start) return R::Cut;
        return R::Ok;
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

void ReadJson(std::string_view t, bool cut, TextStructure& s) {
    // One value: only white space may follow. Several, one per line: JSON
    // lines. Each value moves the place forward, so the loop ends.
    int values = 0;
    std::size_t p = 0;
    while (true) {
        JsonReader j(t.substr(p));
        const JsonReader::R r = j.container();
        // A Bad, or a Cut in a file that ended within the window, leaves both Json and JsonLines
        // false.
        if (r == JsonReader::R::Bad || (r == JsonReader::R::Cut && !cut)) return;
        ++values;
        // A value cut by the window's end is the last one that can be read.
        if (r == JsonReader::R::Cut) break;
        p += j.pos();
        bool newline = false;
        while (p < t.size() && IsSpace(t[p])) newline |= t[p++] == '\n';
        if (p >= t.size()) break;
        if (!newline || (t[p] != '{' && t[p] != '[')) return;
    }
    // A single value, whole or cut, sets Json.
    if (values >= 2) s.JsonLines = true;
    else s.Json = true;
}

// --- XML ------------------------------------------------------------------

bool IsNameChar(char c) {
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded.
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_' ||
           c == '.' || c == ':';
}
bool IsNameStart(char c) {
    // Digits, "-", "." and ":" may follow but not start a name, so "<1" opens no tag.
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Walks the prolog up to the first start tag: processing instructions, comments and a DOCTYPE are
// read or skipped; text, another "<!" form or anything cut short ends the walk and keeps what was
// found so far.
void ReadXml(std::string_view t, XmlProlog& x) {
    std::size_t p = 0;
    auto skipSpace = [&] {
        while (p < t.size() && IsSpace(t[p])) ++p;
    };
    auto name = [&] {
        const std::size_t a = p;
        while (p < t.size() && IsNameChar(t[p])) ++p;
        return t.substr(a, p - a);
    };
    // Each turn moves p forward or ends the loop.
    while (true) {
        skipSpace();
        if (p >= t.size() || t[p] != '<') return;
        const std::string_view rest = t.substr(p);
        if (StartsWith(rest, "<?")) {
            const std::size_t end = t.find("?>", p + 2);
            if (end == std::string_view::npos) return;
            p += 2;
            // The target runs to the first non-name character, so "<?xml-stylesheet" is an
            // instruction and only a bare "xml" target sets Declaration; at most eight other
            // targets are kept, lower-cased.
            const std::string_view target = name();
            if (target == "xml") x.Declaration = true;
            else if (x.Instructions.size() < 8) x.Instructions.push_back(AsciiLower(target));
            p = end + 2;
        } else if (StartsWith(rest, "<!--")) {
            const std::size_t end = t.find("-->", p + 4);
            if (end == std::string_view::npos) return;
            p = end + 3;
        } else if (StartsWithNoCase(rest, "<!DOCTYPE")) {
            // 9 is the length of "<!DOCTYPE", matched in any case; "PUBLIC" below must be upper
            // case.
            p += 9;
            skipSpace();
            x.DoctypeName = std::string(name());
            skipSpace();
            if (StartsWith(t.substr(p), "PUBLIC")) {
                p += 6;
                skipSpace();
                if (p < t.size() && (t[p] == '"' || t[p] == '\'')) {
                    const std::size_t end = t.find(t[p], p + 1);
                    if (end == std::string_view::npos) return;
                    x.DoctypePublic = std::string(t.substr(p + 1, end - p - 1));
                }
            }
            // To the closing ">", over quoted texts and an internal subset.
            int depth = 0;
            char quote = 0;
            // Brackets outside quotes track the internal subset, so a ">" inside "[...]" or inside
            // a quoted text does not end the DOCTYPE.
            for (; p < t.size(); ++p) {
                const char c = t[p];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++depth;
                } else if (c == ']') {
                    --depth;
                } else if (c == '>' && depth <= 0) {
                    break;
                }
            }
            if (p >= t.size()) return;
            ++p;
        } else if (p + 1 < t.size() && IsNameStart(t[p + 1])) {
            ++p;
            const std::string_view qname = name();
            std::string defaultNs;
            std::vector<std::pair<std::string, std::string>> prefixes;
            while (true) {
                skipSpace();
                if (p >= t.size()) return;  // the start tag is cut
                if (t[p] == '>' || StartsWith(t.substr(p), "/>")) break;
                const std::string_view attr = name();
                // Each attribute must start with a name character; "<a !>" ends the walk with no
                // root.
                if (attr.empty()) return;  // not a start tag
                skipSpace();
                std::string_view value;
                // An attribute without "=" gets an empty value; an unquoted value runs to white
                // space or ">".
                if (p < t.size() && t[p] == '=') {
                    ++p;
                    skipSpace();
                    if (p >= t.size()) return;
                    if (t[p] == '"' || t[p] == '\'') {
                        const std::size_t end = t.find(t[p], p + 1);
                        if (end == std::string_view::npos) return;
                        value = t.substr(p + 1, end - p - 1);
                        p = end + 1;
                    } else {
                        const std::size_t a = p;
                        while (p < t.size() && !IsSpace(t[p]) && t[p] != '>') ++p;
                        value = t.substr(a, p - a);
                    }
                }
                // Only the root tag's own xmlns and xmlns:prefix attributes are seen.
                if (attr == "xmlns") defaultNs = std::string(value);
                else if (StartsWith(attr, "xmlns:"))
                    prefixes.emplace_back(std::string(attr.substr(6)), std::string(value));
            }
            // A prefixed root name takes its namespace from a matching xmlns:prefix on the same
            // tag, the last match winning: "svg:svg" with xmlns:svg="ns" gives Local "svg" and
            // Namespace "ns". An undeclared prefix sets no namespace.
            const std::size_t colon = qname.find(':');
            x.Local = std::string(colon == std::string_view::npos ? qname : qname.substr(colon + 1));
            if (colon == std::string_view::npos) {
                x.Namespace = defaultNs;
            } else {
                const std::string_view prefix = qname.substr(0, colon);
                for (const auto& [pre, ns] : prefixes)
                    if (pre == prefix) x.Namespace = ns;
            }
            // A name ending at its colon, as "a:", leaves Local empty and Root false.
            x.Root = !x.Local.empty();
            return;
        } else {
            return;
        }
    }
}

// --- interpreter line -----------------------------------------------------

std::string BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "python3.11" -> "python", "tclsh8.6" -> "tclsh", "perl5.36.0" -> "perl".
std::string WithoutVersion(std::string name) {
    while (!name.empty() && (IsDigit(name.back()) || name.back() == '.')) name.pop_back();
    return AsciiLower(name);
}

std::string ReadInterpreter(std::string_view t) {
    // Only a "#!" at the very start of the decoded text counts (a UTF-8 mark is already gone);
    // white space before it does not.
    if (!StartsWith(t, "#!")) return {};
    // The first line, at most 512 bytes from the start; find gives at least 2 here, so the
    // subtraction cannot wrap, and with no line break the cap of 512 applies.
    std::string_view line = t.substr(2, std::min<std::size_t>(t.find('\n'), 512) - 2);
    std::vector<std::string_view> words;
    std::size_t p = 0;
    // At most 32 words, split on spaces, tabs and the CR of a CR LF ending.
    while (p < line.size() && words.size() < 32) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
        const std::size_t a = p;
        while (p < line.size() && line[p] != ' ' && line[p] != '\t' && line[p] != '\r') ++p;
        if (p > a) words.push_back(line.substr(a, p - a));
    }
    if (words.empty()) return {};
    std::size_t i = 0;
    // For env the program is the first word that is neither an option nor a NAME=value setting:
    // "#!/usr/bin/env -S LANG=C python3 -u" passes over "-S" and "LANG=C" and gives "python".
    if (BaseName(words[0]) == "env") {
        // Options of env, and NAME=value settings, come before the program.
        for (i = 1; i < words.size(); ++i) {
            const std::string_view w = words[i];
            if (w == "-u" || w == "--unset" || w == "-C" || w == "--chdir") {
                ++i;  // these take a value
                continue;
            }
            if (StartsWith(w, "-S") && w.size() > 2) {
                words[i] = w.substr(2);  // "-Spython3": the program follows the option directly
                break;
            }
            if (StartsWith(w, "-") || w.find('=') != std::string_view::npos) continue;
            break;
        }
        // An env line of options alone names no program.
        if (i >= words.size()) return {};
    }
    return WithoutVersion(BaseName(words[i]));
}

// --- PEM ------------------------------------------------------------------

// The first BEGIN line, when it opens the text or follows only lines that
// describe it ("Bag Attributes", "subject=...", "Certificate:" and its
// indented dump), as the programs that write PEM files put them.
std::string ReadPemLabel(const std::vector<std::string_view>& lines) {
    constexpr std::string_view begin = "-----BEGIN ";
    // At most 400 lines are looked at before giving up.
    for (std::size_t i = 0; i < lines.size() && i < 400; ++i) {
        const std::string_view line = lines[i];
        if (StartsWith(line, begin)) {
            const std::string_view rest = line.substr(begin.size());
            const std::size_t end = rest.find("-----");
            if (end == std::string_view::npos || end == 0) return {};
            const std::string_view label = rest.substr(0, end);
            // The label must be non-empty and hold only upper-case letters, digits, spaces and
            // hyphens: "-----BEGIN CERTIFICATE-----" gives "CERTIFICATE".
            if (!std::all_of(label.begin(), label.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || IsDigit(c) || c == ' ' || c == '-';
                }))
                return {};
            return std::string(label);
        }
        const std::string_view t = TrimBlanks(line);
        // A line before BEGIN passes when blank, indented, ending in "Attributes", or holding ":"
        // or "=" in its first 48 trimmed bytes, as "subject=..."; any other line means not PEM.
        const bool described = t.empty() || line[0] == ' ' || line[0] == '\t' || t.ends_with("Attributes") ||
                               t.substr(0, 48).find_first_of(":=") != std::string_view::npos;
        if (!described) return {};
    }
    return {};
}

// --- INI ------------------------------------------------------------------

bool IsIniKeyChar(char c) {
    // Space is a key character, so the key of "name = value" keeps its trailing space and still
    // passes.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == '-' || c == '.' ||
           c == '[' || c == ']' || c == '@' || c == ' ' || c == '$' || c == '/' || c == '+' || c == '%' ||
           static_cast<unsigned char>(c) >= 0x80;
}

void ReadIni(const std::vector<std::string_view>& lines, TextStructure& s) {
    // significant counts each non-blank, non-comment line, bad and continuation lines included;
    // typed counts keys whose value opens with a quote, "[" or "{".
    int keys = 0, bad = 0, significant = 0, typed = 0;
    bool arrayTables = false;
    bool inSection = false, lastWasKey = false;
    std::vector<std::string> sections;
    for (const std::string_view raw : lines) {
        const std::string_view line = TrimBlanks(raw);
        if (line.empty()) {
            lastWasKey = false;
            continue;
        }
        // Comment lines count toward nothing, so a file of comments alone has no keys and gets no
        // answer.
        if (line[0] == '#' || line[0] == ';') continue;
        ++significant;
        if (line[0] == '[') {
            // Once a "[[...]]" line is seen, arrayTables stays set, and every later bracket line
            // is taken as a table without its name being checked or recorded.
            arrayTables |= StartsWith(line, "[[") && line.ends_with("]]");
            if (arrayTables) {
                inSection = true;
                lastWasKey = false;
                continue;
            }
            const std::size_t close = line.find(']');
            // A section line must end right after its first "]" and not be "[]": "[a] x" and "[a"
            // are bad.
            if (close == std::string_view::npos || close + 1 != line.size() || close == 1) {
                ++bad;
            } else {
                inSection = true;
                const std::string name(TrimBlanks(line.substr(1, close - 1)));
                // Names are trimmed and kept once each, in file order, up to MaxIniSections.
                if (sections.size() < MaxIniSections &&
                    std::find(sections.begin(), sections.end(), name) == sections.end())
                    sections.push_back(name);
            }
            lastWasKey = false;
            continue;
        }
        if (!inSection) return;  // an INI file opens with a section (after comments)
        // An indented line right after a key continues its value; after a section line or a blank
        // line it is read as a key line instead.
        if ((raw[0] == ' ' || raw[0] == '\t') && lastWasKey) continue;  // a continued value
        const std::size_t sep = line.find_first_of("=:");
        if (sep == std::string_view::npos || sep == 0 ||
            !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(sep), IsIniKeyChar)) {
            ++bad;
            lastWasKey = false;
            continue;
        }
        ++keys;
        lastWasKey = true;
        // TOML writes its text values in quotes and its lists in brackets.
        const std::string_view value = TrimBlanks(line.substr(sep + 1));
        typed += !value.empty() && (value[0] == '"' || value[0] == '\'' || value[0] == '[' || value[0] == '{');
    }
    // TOML is tried first: sections or array tables, some keys, at most one bad line per twenty
    // significant ones, and array tables or at least half the values typed; 5 quoted values of 10
    // pass (5 * 2 >= 10). A TOML answer sets neither Ini nor IniSections.
    if ((!sections.empty() || arrayTables) && keys > 0 && bad * 20 <= significant &&
        (arrayTables || typed * 2 >= keys)) {
        s.Toml = true;  // the same shape with typed values: TOML, not INI
        return;
    }
    // A stray line or two (one in twenty) is forgiven: hand-written files have them.
    if (sections.empty() || keys == 0 || bad * 20 > significant) return;
    s.Ini = true;
    s.IniSections = std::move(sections);
}

// --- subtitles ------------------------------------------------------------

// "00:01:02,345" (hours of 1 to 3 digits, "," or "." before 1 to 3 digits).
std::size_t SrtTime(std::string_view s) {
    // Returns the length of the time read, 0 when there is none: "00:01:02,345 --> ..." gives 12;
    // a fourth hour digit fails, as no ":" follows the third.
    std::size_t p = 0, d = 0;
    while (p < s.size() && IsDigit(s[p]) && d < 3) ++p, ++d;
    if (d == 0) return 0;
    for (int part = 0; part < 2; ++part) {
        if (p + 3 > s.size() || s[p] != ':' || !IsDigit(s[p + 1]) || !IsDigit(s[p + 2])) return 0;
        p += 3;
    }
    if (p >= s.size() || (s[p] != ',' && s[p] != '.')) return 0;
    ++p;
    d = 0;
    while (p < s.size() && IsDigit(s[p]) && d < 3) ++p, ++d;
    return d == 0 ? 0 : p;
}

bool SrtTiming(std::string_view line) {
    const std::size_t a = SrtTime(line);
    if (a == 0) return false;
    // The second time must follow "-->" after optional blanks; whatever comes after it is not
    // examined.
    std::string_view rest = TrimBlanks(line.substr(a));
    if (!StartsWith(rest, "-->")) return false;
    rest = TrimBlanks(rest.substr(3));
    return SrtTime(rest) != 0;
}

// "{12}{34}text" or "[12][34]text": frame or tenth-of-second numbers.
bool BracketTiming(std::string_view line, char open, char close) {
    std::size_t p = 0;
    for (int part = 0; part < 2; ++part) {
        if (p >= line.size() || line[p] != open) return false;
        ++p;
        const std::size_t a = p;
        while (p < line.size() && IsDigit(line[p])) ++p;
        // The first number needs digits but the second may be empty, so "{10}{}text" also passes.
        if (p >= line.size() || line[p] != close || (part == 0 && p == a)) return false;
        ++p;
    }
    return true;
}

bool DecimalNumber(std::string_view s) {
    // An optional minus, digits, then optionally "." with digits or nothing: "12." and "-3.5"
    // pass, ".5" and "-" do not.
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    const std::size_t dot = s.find('.');
    if (dot == std::string_view::npos) return AllDigits(s);
    return AllDigits(s.substr(0, dot)) && (dot + 1 == s.size() || AllDigits(s.substr(dot + 1)));
}

std::string ReadSubtitle(std::string_view t, const std::vector<std::string_view>& lines) {
    // WEBVTT must open the decoded text, followed by white space or its end.
    if (StartsWith(t, "WEBVTT") && (t.size() == 6 || IsSpace(t[6]))) return "webvtt";
    std::vector<std::string_view> sig;  // the first significant lines
    // Up to 40 non-blank lines, trimmed, are what the other formats are judged on.
    for (const std::string_view l : lines) {
        if (!TrimBlanks(l).empty()) sig.push_back(TrimBlanks(l));
        if (sig.size() >= 40) break;
    }
    if (sig.empty()) return {};
    // SubRip: a cue number of at most nine digits, then a timing line.
    if (sig.size() >= 2 && AllDigits(sig[0]) && sig[0].size() <= 9 && SrtTiming(sig[1])) return "srt";
    // MicroDVD and MPL2 need the first line timed, and the second as well when there is one.
    const auto both = [&](char open, char close) {
        return BracketTiming(sig[0], open, close) && (sig.size() < 2 || BracketTiming(sig[1], open, close));
    };
    if (both('{', '}')) return "microdvd";
    if (both('[', ']')) return "mpl2";
    // A "[Script Info]" opening is SSA or ASS: whichever comes first of a ScriptType value or a
    // styles header decides, and ASS is the answer when neither appears.
    if (EqualsNoCase(sig[0], "[Script Info]")) {
        for (const std::string_view l : sig) {
            if (StartsWithNoCase(l, "ScriptType:")) {
                const std::string_view v = TrimBlanks(l.substr(11));
                if (EqualsNoCase(v, "v4.00+")) return "ass";
                if (EqualsNoCase(v, "v4.00")) return "ssa";
            }
            if (EqualsNoCase(l, "[V4+ Styles]")) return "ass";
            if (EqualsNoCase(l, "[V4 Styles]")) return "ssa";
        }
        return "ass";
    }
    // MPSub: a few NAME=value lines, FORMAT among them, then "start duration" lines.
    bool format = false;
    // Every "=" line needs one of the listed keys, in that case; the first line without "="
    // decides: after a FORMAT line it must be two decimal numbers, as "0 2.5", and any other line
    // gives no answer.
    for (const std::string_view l : sig) {
        const std::size_t eq = l.find('=');
        if (eq != std::string_view::npos) {
            const std::string_view key = l.substr(0, eq);
            if (key == "FORMAT") format = true;
            else if (key != "TITLE" && key != "AUTHOR" && key != "TYPE" && key != "NOTE" && key != "FILE")
                return {};
            continue;
        }
        const std::size_t sp = l.find_first_of(" \t");
        if (format && sp != std::string_view::npos && DecimalNumber(l.substr(0, sp)) &&
            DecimalNumber(TrimBlanks(l.substr(sp))))
            return "mpsub";
        return {};
    }
    return {};
}

// --- man pages ------------------------------------------------------------

bool ReadMan(const std::vector<std::string_view>& lines) {
    // Within the first 600 lines, blank lines and other lines opening with "." or "'" are passed
    // over until ".TH" or ".Dd" followed by a blank; a text line first means not a man page.
    for (std::size_t i = 0; i < lines.size() && i < 600; ++i) {
        const std::string_view l = lines[i];
        if (TrimBlanks(l).empty()) continue;
        if (StartsWith(l, ".TH ") || StartsWith(l, ".TH\t") || StartsWith(l, ".Dd ") || StartsWith(l, ".Dd\t"))
            return true;
        if (l[0] == '.' || l[0] == '\'') continue;  // comments, macro definitions, other requests
        return false;
    }
    return false;
}

}  // namespace

TextStructure ReadTextStructure(ByteView file) {
    TextStructure s;
    const ByteView window = file.clamp(0, StructureWindowBytes);
    // cut tells that the file goes on past the window, which lets the readers accept a value or
    // line that ends at its edge.
    const bool cut = file.size() > window.size();
    Decoded d = Decode(window);
    // Not text: every field keeps its default, Encoding None included, so StructuralLineHolds
    // answers false for every line.
    if (d.Encoding == TextEncoding::None) return s;
    s.Encoding = d.Encoding;
    const std::string_view t = d.Text;
    const std::vector<std::string_view> lines = Lines(t, cut);

    const std::size_t first = t.find_first_not_of(" \t\r\n\f\v");
    // Wide text may still be blanks only, since Decode checks that only for 8-bit text.
    if (first == std::string_view::npos) return s;  // white space only
    const std::string_view lead = t.substr(first);
    // JSON is read from the whole text t, so blanks before the first value are skipped by the
    // reader.
    if (lead[0] == '{' || lead[0] == '[') ReadJson(t, cut, s);
    if (lead[0] == '<') {
        ReadXml(t, s.Xml);
        const std::string doctype = AsciiLower(s.Xml.DoctypeName);
        const std::string root = AsciiLower(s.Xml.Local);
        // HTML is a doctype named html, or a root named html, head or body with no namespace, in
        // any case; a namespaced html root counts only through the doctype.
        s.Html = doctype == "html" ||
                 (s.Xml.Root && s.Xml.Namespace.empty() && (root == "html" || root == "head" || root == "body"));
        s.Php = StartsWithNoCase(lead, "<?php") || StartsWith(lead, "<?=");
        // Beyond a leading "<?php" or "<?=", an HTML page is PHP when "<?php" appears anywhere in
        // the window; the upper-cased copy makes that search ignore case.
        if (!s.Php && s.Html) {
            const std::string upper = AsciiUpper(t);
            s.Php = upper.find("<?PHP") != std::string::npos;
        }
        if (std::find(s.Xml.Instructions.begin(), s.Xml.Instructions.end(), "wpl") != s.Xml.Instructions.end())
            s.Playlist = "wpl";
    }
    // The interpreter is read for any text and is not among the shapes in told below, so a "#!"
    // script still reaches the table and language guesses.
    s.Interpreter = ReadInterpreter(t);
    // "-" opens a BEGIN line, and "C", "B" and "s" open the describing lines named above
    // ReadPemLabel.
    if (lead[0] == '-' || lead[0] == 'C' || lead[0] == 'B' || lead[0] == 's' || lead[0] == 'i')
        s.PemLabel = ReadPemLabel(lines);
    // An INI or TOML file opens with a section or a comment.
    if (lead[0] == '[' || lead[0] == '#' || lead[0] == ';') ReadIni(lines, s);
    // An extended M3U list is m3u8 when it holds any "#EXT-X-" tag.
    if (StartsWith(t, "#EXTM3U")) s.Playlist = t.find("#EXT-X-") != std::string_view::npos ? "m3u8" : "m3u";
    s.Subtitle = ReadSubtitle(t, lines);
    if (lead[0] == '.' || lead[0] == '\'') s.Man = ReadMan(lines);
    s.Diff = LooksLikeDiff(lines);
    // When any clear shape was found the keyword guesses are skipped, and a table, when found,
    // rules out the language guess; Interpreter and Xml.Declaration alone do not count.
    const bool told = s.Json || s.JsonLines || s.Xml.Root || s.Html || s.Php || !s.PemLabel.empty() || s.Ini ||
                      s.Toml || !s.Subtitle.empty() || !s.Playlist.empty() || s.Man || s.Diff;
    if (!told) {
        s.Table = GuessTable(lines);
        if (s.Table.empty()) s.Code = GuessSourceLanguage(lines);
    }
    return s;
}

// A line is structural when it starts with "@"; an empty line never is.
bool IsStructuralLine(std::string_view line) { return !line.empty() && line[0] == '@'; }

bool IsKeywordGuessLine(std::string_view line) {
    // The two tests whose answers come from GuessTable and GuessSourceLanguage.
    return StartsWith(line, "@code:") || StartsWith(line, "@table:");
}

namespace {

// Whether any of the "|"-separated alternatives equals `value`.
bool AnyOf(std::string_view alternatives, std::string_view value, bool noCase) {
    // An empty value matches nothing, so a field left empty (no interpreter, no subtitle) never
    // satisfies a test; the loop runs to p == size so the last alternative is read, and "sh|bash"
    // matches "bash".
    if (value.empty()) return false;
    std::size_t p = 0;
    while (p <= alternatives.size()) {
        std::size_t e = alternatives.find('|', p);
        if (e == std::string_view::npos) e = alternatives.size();
        const std::string_view alt = alternatives.substr(p, e - p);
        if (noCase ? EqualsNoCase(alt, value) : alt == value) return true;
        p = e + 1;
    }
    return false;
}

bool XmlRootIs(std::string_view arg, const XmlProlog& x) {
    if (!x.Root) return false;
    std::string_view local = arg;
    // "{ns}name" needs the root's namespace to equal ns exactly, "{ns}*" any root in it, and a
    // bare name a root with no namespace; local names compare without case.
    if (!arg.empty() && arg[0] == '{') {
        const std::size_t close = arg.find('}');
        if (close == std::string_view::npos) return false;
        if (arg.substr(1, close - 1) != x.Namespace) return false;
        local = arg.substr(close + 1);
        if (local == "*") return true;
    } else if (!x.Namespace.empty()) {
        return false;
    }
    return EqualsNoCase(local, x.Local);
}

bool IniHas(std::string_view arg, const TextStructure& s) {
    if (!s.Ini) return false;
    std::size_t p = 0;
    while (p <= arg.size()) {
        // Groups joined by "&" must all hold, each group being "|" alternatives: "a&b|c" needs a
        // section a and a section b or c, any case. Only an INI answer counts, never TOML.
        std::size_t e = arg.find('&', p);
        if (e == std::string_view::npos) e = arg.size();
        const std::string_view group = arg.substr(p, e - p);
        const bool found = std::any_of(s.IniSections.begin(), s.IniSections.end(),
                                       [&](const std::string& name) { return AnyOf(group, name, true); });
        if (!found) return false;
        p = e + 1;
    }
    return true;
}

// None maps to the empty text, which AnyOf never matches.
const char* EncodingName(TextEncoding e) {
    switch (e) {
        case TextEncoding::Utf8Bom: return "utf-8-bom";
        case TextEncoding::Utf16Le: return "utf-16le";
        case TextEncoding::Utf16Be: return "utf-16be";
        case TextEncoding::Utf32Le: return "utf-32le";
        case TextEncoding::Utf32Be: return "utf-32be";
        case TextEncoding::Plain: return "plain";
        case TextEncoding::None: break;
    }
    return "";
}

}  // namespace

bool StructuralLineHolds(std::string_view line, const TextStructure& s) {
    // Text that was never decoded satisfies no test.
    if (!IsStructuralLine(line) || s.Encoding == TextEncoding::None) return false;
    const std::string_view body = line.substr(1);
    const std::size_t colon = body.find(':');
    // A line without ":" has its whole body as the test and an empty argument, which no
    // argument-taking test matches; bare "@ini", which asks only whether the text is INI, is the
    // exception.
    const std::string_view test = body.substr(0, colon);
    const std::string_view arg = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
    if (test == "text") return AnyOf(arg, EncodingName(s.Encoding), false);
    if (test == "json") return s.Json;
    if (test == "jsonl") return s.JsonLines;
    if (test == "xml") return XmlRootIs(arg, s.Xml);
    // The public identifier is matched by its start, case sensitive, and only when a root element
    // was found.
    if (test == "doctype") return s.Xml.Root && !arg.empty() && StartsWith(s.Xml.DoctypePublic, arg);
    if (test == "html") return s.Html;
    if (test == "php") return s.Php;
    if (test == "script") return AnyOf(arg, s.Interpreter, false);
    if (test == "pem") return AnyOf(arg, s.PemLabel, false);
    if (test == "ini") return colon == std::string_view::npos ? s.Ini : IniHas(arg, s);
    if (test == "subtitle") return AnyOf(arg, s.Subtitle, false);
    if (test == "playlist") return AnyOf(arg, s.Playlist, false);
    if (test == "man") return s.Man;
    if (test == "toml") return s.Toml;
    if (test == "diff") return s.Diff;
    if (test == "table") return AnyOf(arg, s.Table, false);
    if (test == "code") return AnyOf(arg, s.Code, false);
    return false;
}

// The smallest length goes to "@text:" lines, then bare "@ini", then the keyword-guess tests, and
// 64 to every other line.
std::size_t StructuralRankLength(std::string_view line) {
    if (StartsWith(line, "@text:")) return 8;
    if (line == "@ini") return 16;
    if (IsKeywordGuessLine(line)) return 24;
    return 64;
}

}  // namespace kx
