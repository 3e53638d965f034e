// Text files carry no magic bytes: what they are shows in their structure (a
// JSON value, an XML root element and its namespace, an interpreter line, a
// PEM BEGIN line, INI sections, subtitle timing lines, ...). This reads that
// structure once per file from its first bytes, and tells whether a
// structural line of the header database holds for it.
//
// A structural line stands where an entry's signature line stands and begins
// with "@": "@json", "@xml:{http://www.w3.org/2005/Atom}feed",
// "@script:python|pypy", "@ini:Unit&Service". Such a line never matches as a
// signature (no hex digit equals "@"), so a reader that does not know it
// simply never reports the entry. The entry's content strings still apply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_view.h"

namespace kx {

// The structure is read from the first 64 KiB: enough for the prolog of any
// XML file, the first sections of an INI file and a good stretch of JSON,
// small enough to scan per file without a noticeable cost.
inline constexpr std::size_t StructureWindowBytes = 65536;
// Nesting deeper than this is not taken for JSON (real documents stay far
// below it; the bound keeps the check's stack small).
inline constexpr int MaxJsonDepth = 128;
// Lines of an INI file, a man page's preamble or a subtitle file's header
// that are looked at, at most.
inline constexpr int MaxStructureLines = 4000;
// Section names kept per INI file.
inline constexpr std::size_t MaxIniSections = 64;

enum class TextEncoding {
    None,     // not text
    Plain,    // 8-bit text (ASCII, UTF-8 or a legacy code page) without a byte-order mark
    Utf8Bom,
    Utf16Le,  // each with its byte-order mark
    Utf16Be,
    Utf32Le,
    Utf32Be,
};

struct XmlProlog {
    bool Root = false;          // a root start tag was read whole
    bool Declaration = false;   // "<?xml ...?>" before it
    std::string Local;          // the root's local name
    std::string Namespace;      // the namespace its prefix (or the default) is bound to on the root
    std::string DoctypeName;    // from <!DOCTYPE name PUBLIC "id" ...>
    std::string DoctypePublic;
    std::vector<std::string> Instructions;  // targets of processing instructions before the root ("wpl")
};

struct TextStructure {
    TextEncoding Encoding = TextEncoding::None;
    bool Json = false;       // one object or array (cut only by the window's end)
    bool JsonLines = false;  // two or more, one per line
    XmlProlog Xml;
    bool Html = false;
    bool Php = false;
    std::string Interpreter;  // from "#!": the program's name without path and version, lower case
    std::string PemLabel;     // the label of the first "-----BEGIN ...-----" line
    bool Ini = false;
    bool Toml = false;  // INI-shaped, but its values are quoted texts and lists, or it has [[array]] tables
    std::vector<std::string> IniSections;  // in file order, each once
    std::string Subtitle;  // srt, webvtt, ssa, ass, microdvd, mpl2, mpsub
    std::string Playlist;  // m3u, m3u8, wpl
    bool Man = false;      // a roff man page (.TH or .Dd first)
    bool Diff = false;     // a unified or context diff
    // Of a text that none of the tests above tells: a table ("csv", "tsv")
    // and the language its keywords point to (see core/source_guess.h).
    std::string Table;
    std::string Code;
};

// Reads the structure of the file's first StructureWindowBytes bytes. When
// the file is longer, a JSON value cut by the window's end still counts.
TextStructure ReadTextStructure(ByteView file);

// Whether `line` is a structural line (it begins with "@").
bool IsStructuralLine(std::string_view line);
// Whether the structural line names a guess rather than a structure: a
// language told by its keywords ("@code:...") or a table shape ("@table:...").
bool IsKeywordGuessLine(std::string_view line);
// Whether the structural line holds for the structure. A line whose test
// is unknown holds for nothing.
bool StructuralLineHolds(std::string_view line, const TextStructure& s);
// The length a structural line counts with when matches are ranked: tests
// that tell a format by its structure count as a 32-byte signature, above
// every entry that rests on a few printable words; a bare INI shape, a
// language guessed from keywords, a table shape and a text encoding count
// less, so that a specific entry outranks them.
std::size_t StructuralRankLength(std::string_view line);

}  // namespace kx
