// Output that no file name or file byte can turn against a terminal. Records
// hold texts from file names, file bytes and the databases; both output forms
// pass them through here.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kx::cli {

// A path for display: paths are local 8-bit text; valid UTF-8 stays as it
// is, any other byte is read as Windows-1252, so the result is always UTF-8.
std::string PathToUtf8(std::string_view path);

// True when `text` is valid UTF-8 throughout.
bool IsUtf8(std::string_view text);

// `bytes` in standard base64 (RFC 4648, with "=" padding).
std::string Base64(std::string_view bytes);

// A UTF-8 text made safe to print on a terminal: control characters (C0 with
// the tab, DEL and C1), the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069) and the line and paragraph separators
// (U+2028, U+2029) become "?", so no name can move the cursor, send escape
// sequences or show its characters in another order ("rtl\u202Etxt.exe"
// would read "rtlexe.txt"). A tab is a control too: in a name it would pass
// for blanks and push the columns of the report apart. CR and LF are kept
// only when `keepLineBreaks` (the multi-line texts of the databases).
std::string TerminalSafe(std::string_view text, bool keepLineBreaks = false);

// A record as one line of JSON (with its "\n"). Besides what JSON requires,
// DEL, the C1 controls U+0080 to U+009F, the bidirectional controls and
// U+2028 and U+2029 are written as \u escapes, so the line holds none of them
// raw; a decoder reads the same strings. Bytes that are not UTF-8 become
// U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& record);

}  // namespace kx::cli
