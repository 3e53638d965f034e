// libFuzzer harness for what a file name goes through: the input is a path
// (any bytes). Its extension is looked up in the shipped extension database,
// the path is decoded for display, filtered for a terminal and written as a
// JSON line, which must read back to the same record and hold no raw control,
// bidirectional or separator character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/safe_text.h"
#include "core/extension_db.h"
#include "core/file_name.h"
#include "core/win1252.h"
#include "fuzz/shipped_blocks.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Code points of a UTF-8 text; traps on a byte that does not decode.
template <typename F>
void ForEachCodePoint(std::string_view s, F f) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        Check(n != 0 && i + n <= s.size());
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            Check((static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80);
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        f(cp);
        i += n;
    }
}

bool Hostile(char32_t cp) {
    return cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);

    // The extension rule and the lookup.
    const std::string ext = kx::ExtensionOfPath(path);
    if (!ext.empty()) {
        Check(ext[0] == '.' && path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0);
        Check(ext.find_first_of("\\/:") == std::string::npos);
    }
    const kx::ExtensionLookup look = kx::LookUpExtension(kxfuzz::ShippedBlocks(), ext);
    Check(look.Entries.size() <= kx::MaxExtensionEntries);
    Check((look.Status == kx::ExtensionStatus::NoExtension) == (ext.size() <= 1));
    Check((look.Status == kx::ExtensionStatus::Found) == !look.Entries.empty());

    // Decoding: always UTF-8; valid UTF-8 names stay as they are.
    const std::string name = kx::cli::PathToUtf8(path);
    ForEachCodePoint(name, [](char32_t) {});

    // The terminal filter leaves no control, bidirectional or separator character.
    for (const bool keepBreaks : {false, true}) {
        const std::string shown = kx::cli::TerminalSafe(name, keepBreaks);
        ForEachCodePoint(shown, [&](char32_t cp) {
            Check(!Hostile(cp));
            Check(cp >= 0x20 || (keepBreaks && (cp == '\r' || cp == '\n')));
        });
    }

    // The JSON line: one line, nothing raw that a terminal acts on, and it
    // reads back to the same record.
    nlohmann::ordered_json record;
    record["path"] = name;
    record["extension"] = kx::cli::PathToUtf8(ext);
    record["entries"] = nlohmann::ordered_json::array();
    for (const kx::ExtensionEntry& e : look.Entries)
        record["entries"].push_back({{"caption", kx::Win1252ToUtf8(e.Caption)}, {"notes", kx::Win1252ToUtf8(e.GNotes)}});
    const std::string line = kx::cli::JsonLine(record);
    Check(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
    ForEachCodePoint(line, [](char32_t cp) { Check(cp >= 0x20 ? !Hostile(cp) : cp == '\n'); });
    Check(nlohmann::ordered_json::parse(line) == record);
    return 0;
}
