// The text report shows the "Extension Info" and "Content info" pages with
// the window's captions: the expected lines are written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "cli_run.h"

using kxcli::RunCli;
using kxcli::TempDir;

TEST(CliText, PagesShowTheWindowsValues) {
    TempDir d;
    struct Case {
        std::string name, bytes;
        std::vector<std::string> lines;  // each must appear as a whole line
    };
    // The PNG signature followed by a chunk length and the IHDR chunk type, 16 bytes in all; the
    // length argument keeps the embedded NUL bytes that a plain C string would cut off.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Each file name picks the extension that is looked up, so the same bytes under another name
    // give other lines; readme.txt is 27 bytes, 12 for "Plain text\r\n" and 15 for "with two
    // lines\n", and its CR LF show as dots in the ASCII row.
    const std::vector<Case> cases = {
        {"readme.txt",
         "Plain text\r\nwith two lines\n",
         {"Extension Info", "  Extension: .TXT", "  1. Plain text", "     MIME Type: text/plain", "Content info",
          "  Size: 27 bytes", "  Extension: .TXT", "  Content type: [x] Text / ASCII  [ ] Binary",
          "  First 16 bytes (HEX): 50 6C 61 69 6E 20 74 65 78 74 0D 0A 77 69 74 68",
          "  First 16 bytes (ASCII): Plain text..with", "  Analyze file header and content",
          "    [ ] Skip file content"}},
        {"image.png",
         png,
         {"  Extension: .PNG", "  Size: 16 bytes", "  Content type: [ ] Text / ASCII  [x] Binary",
          "  First 16 bytes (HEX): 89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52",
          "  First 16 bytes (ASCII): \xE2\x80\xB0PNG........IHDR", "      Extension: .PNG"}},
        {"noext",
         std::string("\x01\x02\xB4\xB5", 4),
         {"Extension Info", "  File has no extension", "  Size: 4 bytes", "  Extension: ",
          "  First 16 bytes (HEX): 01 02 B4 B5", "  First 16 bytes (ASCII): ..\xC2\xB4.",
          "  Content type: [ ] Text / ASCII  [x] Binary", "    No matches found"}},
        {"list.qqqzzz", "x", {"  Extension: .QQQZZZ", "  No Extension info found", "  Size: 1 bytes"}},
        {"empty.txt", "", {"  Size: 0 bytes", "  First 16 bytes (HEX): ", "    No matches found"}},
    };
    // Times change from run to run, so only their form is checked: two-digit fields, a four-digit
    // year and a clock time, or a lone dash when there is no time.
    const std::regex time(R"(  (Created|Modified|Accessed): (\d\d/\d\d/\d{4} \d\d:\d\d:\d\d|-))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = d.write(c.name, c.bytes);
        const auto r = RunCli({"--analyze", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = r.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.at(0), "File: " + path);
        // Lines are compared whole, so the leading blanks of each expected line are part of the
        // match.
        for (const std::string& want : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want << "\n--- in ---\n" << r.out;
        // Exactly three lines may have the time form, one each for Created, Modified and Accessed.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, time); }),
                  3)
            << r.out;
        // The analysis marks exactly one match as the most probable when there is any.
        const std::string mark = "%  (most probable)";
        const auto best = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            // A marked line must end with the mark and be longer than it, so a percentage can
            // precede it.
            return l.size() > mark.size() && l.compare(l.size() - mark.size(), mark.size(), mark) == 0;
        });
        const bool none = std::find(lines.begin(), lines.end(), "    No matches found") != lines.end();
        // A report that says no match was found must carry no mark at all.
        EXPECT_EQ(best, none ? 0 : 1) << r.out;
    }
}
