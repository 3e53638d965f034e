// kestrix-cli.exe as a Windows process: UTF-8 arguments from the wide
// command line, UTF-8 JSON with paths as Windows writes them, the documented
// exit codes, the attribute flags and the recursive walk.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "win_test_util.h"

using namespace kxwin;
using Json = nlohmann::ordered_json;

namespace {

// Splits the CLI's standard output into one JSON value per line. Each line must parse on its own,
// so a record split across lines, or a blank line between records, makes the test throw. Output
// that ends in "\n" adds no trailing empty record.
std::vector<Json> Records(const std::string& out) {
    std::vector<Json> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(Json::parse(l));  // throws on invalid UTF-8 too
    return v;
}

}  // namespace

// Each case runs the executable once and compares only the exit code. No arguments or an unknown
// option give 2. A missing path gives 1, even when another argument succeeds. A folder without -r
// also gives 1, while an empty file gives 0.
TEST(WindowsCli, ExitCodesAsDocumented) {
    TempDir d;
    const std::string file = d.write("ok.txt", "hello");
    const struct {
        std::vector<std::string> args;
        DWORD code;
    } cases[] = {
        {{"--version"}, 0},
        {{"--json", file}, 0},
        {{}, 2},
        {{"--bogus", file}, 2},
        {{"--json", d.file("missing.txt")}, 1},
        {{"--json", file, d.file("missing.txt")}, 1},
        {{"--json", d.write("empty.txt", "")}, 0},  // an empty file is an ordinary record
        {{"--json", d.path()}, 1},
    };
    for (const auto& c : cases) {
        // Labels a failure with the argument list of its case, because the loop otherwise shows
        // only the two codes.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const RunResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
    }
}

TEST(WindowsCli, WideNamesArriveWholeAndComeBackAsUtf8) {
    TempDir d;
    const std::string names[] = {"Gr\xC3\xBC\xC3\x9F" "e.txt", "\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E.bin",
                                 "smile \xF0\x9F\x98\x80.jpg", "with \"quote\" and space.txt"};
    // The order of args is the order the records must come back in. Record i belongs to args[i +
    // 1].
    std::vector<std::string> args = {"--json"};
    for (const std::string& n : names) {
        if (n.find('"') != std::string::npos) continue;  // Windows file names cannot hold it
        args.push_back(d.write(n, "x"));
    }
    const RunResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << "lines end in \\n alone";
    const auto records = Records(r.out);
    // The quoted name is skipped, so args holds "--json" plus three paths, and exactly three
    // records are expected.
    ASSERT_EQ(records.size(), args.size() - 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i]["path"], args[i + 1]);
        // Every file was written with the single byte "x", so each size is 1.
        EXPECT_EQ(records[i]["size"], 1);
        EXPECT_FALSE(records[i].contains("error"));
    }
    // Indices 0 and 2 are the first and third names written. The middle record's extension is not
    // checked.
    EXPECT_EQ(records[0]["extension"], ".txt");
    EXPECT_EQ(records[2]["extension"], ".jpg");
}

// One run mixes a missing file, an empty file and the folder itself. The exit code is 1, yet each
// argument still yields a record, in argument order.
TEST(WindowsCli, ErrorRecordsSayWhy) {
    TempDir d;
    const RunResult r = RunCli({"--json", d.file("missing \xC3\xA4.txt"), d.write("empty.txt", ""), d.path()});
    EXPECT_EQ(r.exitCode, 1u);
    const auto records = Records(r.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["path"], d.file("missing \xC3\xA4.txt"));
    // Only the system error number in the form "(error 2)" is matched, not the rest of the
    // wording.
    EXPECT_NE(records[0]["error"].get<std::string>().find("(error 2)"), std::string::npos) << records[0];
    EXPECT_FALSE(records[1].contains("error")) << records[1];  // an empty file is a file
    EXPECT_EQ(records[1]["size"], 0);
    // Unlike the missing file, the folder's message is matched word for word.
    EXPECT_EQ(records[2]["error"], "Is a folder (use -r to analyse the files inside)");
}

// The test compares the whole attribute object with an ordered_json object. This means key order
// (archive, read_only, system, hidden, temporary, compressed) must match as well as the values.
TEST(WindowsCli, AttributesAreWindowsOwn) {
    TempDir d;
    const std::string path = d.write("flags.bin", "flags");
    ASSERT_TRUE(SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                           FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_TEMPORARY));
    const std::string plain = d.write("plain.bin", "plain");
    ASSERT_TRUE(SetFileAttributesW(Wide(plain).c_str(), FILE_ATTRIBUTE_ARCHIVE));
    const RunResult r = RunCli({"--json", path, plain});
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const auto records = Records(r.out);
    ASSERT_EQ(records.size(), 2u);
    // Archive and Temporary as the filesystem keeps them (Wine marks every
    // file Archive and keeps no Temporary).
    auto has = [](const std::string& p, DWORD bit) { return (GetFileAttributesW(Wide(p).c_str()) & bit) != 0; };
    // Nothing sets compression on either file, so both expectations hold compressed as false.
    const Json expected0 = {{"archive", has(path, FILE_ATTRIBUTE_ARCHIVE)}, {"read_only", true}, {"system", true},
                            {"hidden", true}, {"temporary", has(path, FILE_ATTRIBUTE_TEMPORARY)},
                            {"compressed", false}};
    const Json expected1 = {{"archive", true}, {"read_only", false}, {"system", false}, {"hidden", false},
                            {"temporary", false}, {"compressed", false}};
    EXPECT_EQ(records[0]["content"]["attributes"], expected0);
    EXPECT_EQ(records[1]["content"]["attributes"], expected1);
}

// The expected order puts "A\b.txt" before "a.txt", which follows from case-sensitive ordering:
// 'A' sorts before 'a'. Under a case-insensitive order, "." would come before "\", and "a.txt"
// would come first.
TEST(WindowsCli, RecursiveWalkGivesBackslashPathsInNameOrder) {
    TempDir d;
    d.write("z.txt", "z");
    d.write("A\\b.txt", "b");
    d.write("a.txt", "a");
    const RunResult r = RunCli({"--json", "-r", "-j", "3", d.path()});
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    std::vector<std::string> paths;
    // Each path is taken as a string. d.file joins with a backslash, so the expected paths carry
    // Windows separators.
    for (const Json& rec : Records(r.out)) paths.push_back(rec["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{d.file("A\\b.txt"), d.file("a.txt"), d.file("z.txt")}));
}
