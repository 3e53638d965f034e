/*
 * Tests for splitting text into lines, loading a named block, taking a file extension from a path
 * and decoding Windows-1252 to UTF-8, each checked against a table of cases.
 */
#include <gtest/gtest.h>

#include "core/blocks.h"
#include "core/file_name.h"
#include "core/win1252.h"

using namespace kx;

// The cases expect a CR LF pair, a lone CR or a lone LF to end a line, a final break not to add an
// empty line, and empty text to give no lines.
TEST(Blocks, SplitsAtEveryKindOfLineBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then a lone CR: two breaks
        {"\r\n", {""}},
        {"", {}},
        {"x\r", {"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(Blocks, TextEndsAtFirstZeroByteAndLookupIgnoresCase) {
    // The explicit length of 16 keeps the bytes after the embedded zero in the string.
    static const std::string raw("one\r\ntwo\0three\r\n", 16);
    BlockStore store;
    store.add("HeaderSigs", raw);
    auto lines = LoadBlockLines(store, "HEADERSIGS");
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(LoadBlockLines(store, "PESIGS"));
}

TEST(FileName, ExtensionRule) {
    struct Case {
        const char* path;
        const char* ext;
    };
    const Case cases[] = {
        {"archive.tar.gz", ".gz"},
        {"README", ""},
        {"C:\\dir.d\\README", ""},
        {"/home/a.b/README", ""},
        {"C:file", ""},
        {"name.", "."},
        {"/tmp/x.EXE", ".EXE"},
        {"a.b:c", ""},
    };
    // The cases expect the text from the last dot, but only when no slash, backslash or colon
    // follows that dot; otherwise the result is empty.
    for (const auto& c : cases) EXPECT_EQ(ExtensionOfPath(c.path), c.ext) << c.path;
}

TEST(Win1252, DecodesHighHalfAndKeepsUnassignedBytes) {
    EXPECT_EQ(Win1252ToUtf8("\x80"), "\xE2\x82\xAC");          // euro sign
    // Unassigned bytes 0x81 and 0x9D become the code points with the same numbers.
    EXPECT_EQ(Win1252ToUtf8("\x81\x9D"), "\xC2\x81\xC2\x9D");  // C1 code points
    EXPECT_EQ(Win1252ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}
