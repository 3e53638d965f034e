// The text report shows the values of the "Extension Info" and "Content
// info" pages as the core computes them for the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_run.h"
#include "core/blocks.h"
#include "core/content_info.h"
#include "core/extension_db.h"
#include "core/file_name.h"
#include "core/header_match.h"
#include "core/win1252.h"
#include "platform/os/file_facts.h"

using kxcli::RunCli;
using kxcli::TempDir;

namespace {

// The window's multi-line texts (CR LF) appear as lines under each other.
std::string firstLine(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

}  // namespace

TEST(CliText, PagesShowTheWindowsValues) {
    TempDir d;
    struct Case {
        std::string name, bytes;
    };
    const std::vector<Case> cases = {
        {"readme.txt", "Plain text\r\nwith two lines\n"},
        {"image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"noext", std::string("\x01\x02\xB4\xB5", 4)},
        {"archive.zip", std::string("PK\x03\x04\x14\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = d.write(c.name, c.bytes);
        const auto r = RunCli({"--analyze", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = r.lines();
        auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_EQ(lines.at(0), "File: " + path);

        // Extension Info
        const kx::ExtensionLookup look = kx::LookUpExtension(kxcli::BuiltinStore(), kx::ExtensionOfPath(path));
        if (look.Status == kx::ExtensionStatus::ReadError) {
            EXPECT_TRUE(has("  Error while reading file resources!"));
        } else if (look.Status == kx::ExtensionStatus::NoExtension) {
            EXPECT_TRUE(has("  File has no extension"));
        } else {
            EXPECT_TRUE(has("  Extension: " + look.ShownExtension));
            if (look.Entries.empty()) EXPECT_TRUE(has("  No Extension info found"));
            for (const auto& e : look.Entries) {
                EXPECT_TRUE(has("  " + kx::Win1252ToUtf8(e.Caption)));
                EXPECT_TRUE(has("     MIME Type: " + kx::Win1252ToUtf8(firstLine(e.MIME))));
            }
        }

        // Content info: the same facts the page fills, read after the run.
        const auto file = kx::ByteView(c.bytes);
        const kx::FileContentInfo info = kx::MakeFileContentInfo(c.bytes.size(), file, kx::ReadFileStamp(path));
        EXPECT_TRUE(has("  Size: " + info.SizeText));
        EXPECT_TRUE(has("  Created: " + info.CreatedText));
        EXPECT_TRUE(has("  Modified: " + info.ModifiedText));
        EXPECT_TRUE(has("  Accessed: " + info.AccessedText));
        EXPECT_TRUE(has("  First 16 bytes (HEX): " + info.FirstBytesHex));
        EXPECT_TRUE(has("  First 16 bytes (ASCII): " + kx::Win1252ToUtf8(info.FirstBytesText)));
        EXPECT_TRUE(has(info.IsBinary ? "  Content type: [ ] Text / ASCII  [x] Binary"
                                      : "  Content type: [x] Text / ASCII  [ ] Binary"));
        EXPECT_TRUE(has(std::string("  File attributes: [ ] Archive  [ ] Compressed  [ ] Hidden  ") +
                        (info.ReadOnly ? "[x]" : "[ ]") + " Read - only  [ ] System  [ ] Temporary"));

        // The analysis: one block per match with its percentage, the best one marked.
        const auto table = kx::SplitHeaderSignatureTable(*kx::LoadBlockLines(kxcli::BuiltinStore(), "HEADERSIGS"));
        const kx::ContentStringIndex index(table);
        const auto matches = kx::AnalyzeFileHeader(file, false, table, index);
        const std::string shown = look.Status == kx::ExtensionStatus::NoExtension ? "" : kx::AsciiUpper(kx::ExtensionOfPath(path));
        const auto rank = kx::RankHeaderMatches(matches, shown, table);
        if (matches.empty()) EXPECT_TRUE(has("    No matches found"));
        for (std::size_t m = 0; m < matches.size(); ++m) {
            const std::string pct = "    " + std::to_string(rank.Percentages[m]) + "%";
            EXPECT_TRUE(has(rank.Best == m ? pct + "  (most probable)" : pct));
            const auto type = kx::SplitTypeLine(table.HeaderTypeList[matches[m]]);
            EXPECT_TRUE(has("      Extension: " + kx::Win1252ToUtf8(kx::ExtensionDisplay(type.Extensions))));
            EXPECT_TRUE(has("      File Type: " + kx::Win1252ToUtf8(type.FileType)));
        }
    }
}
