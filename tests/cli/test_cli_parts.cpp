// The CLI's own pieces: path decoding and the ordered parallel runner.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include "cli/file_list.h"
#include "cli/report.h"
#include "cli/runner.h"
#include "cli_run.h"

using namespace kx::cli;

TEST(CliParts, PathToUtf8KeepsUtf8AndReadsOtherBytesAsWin1252) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain/ascii.txt", "plain/ascii.txt"},
        {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},                        // valid UTF-8 stays
        {"caf\xE9.txt", "caf\xC3\xA9.txt"},                            // Latin byte 0xE9
        {"\x80", "\xE2\x82\xAC"},                                       // euro sign
        {"\x81", "\xC2\x81"},                                           // unassigned: C1 code point
        {"\xC3", "\xC3\x83"},                                           // cut sequence at the end
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                               // overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},              // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                       // four-byte form stays
    };
    for (const Case& c : cases) EXPECT_EQ(PathToUtf8(c.in), c.out) << c.in;
}

TEST(CliParts, RunOrderedEmitsInOrderWhateverTheFinishingOrder) {
    for (int workers : {1, 2, 5}) {
        std::vector<std::size_t> order;
        std::atomic<int> running{0}, most{0};
        const std::size_t n = 500;
        RunOrdered(
            n, workers,
            [&](std::size_t i) {
                const int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {}
                // Uneven work, so later items often finish first.
                volatile std::uint64_t x = 0;
                for (std::size_t k = 0; k < ((n - i) % 7) * 20000; ++k) x = x + k;
                --running;
                return JobResult{std::to_string(i), i % 3 != 0};
            },
            [&](std::size_t i, JobResult& r) {
                EXPECT_EQ(r.text, std::to_string(i));
                EXPECT_EQ(r.ok, i % 3 != 0);
                order.push_back(i);
            });
        ASSERT_EQ(order.size(), n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(order[i], i);
        EXPECT_LE(most.load(), workers);
    }
}

// An exception from a job stops the run instead of ending the process: the
// items before it are emitted, the workers are joined, and the caller gets
// the exception.
TEST(CliParts, RunOrderedStreamHandsAFailureToTheCaller) {
    for (int workers : {1, 3}) {
        std::vector<std::size_t> emitted;
        const std::size_t failing = 40;
        EXPECT_THROW(RunOrderedStream(
                         workers, [](std::size_t i) { return i < 1000; },
                         [&](std::size_t i) {
                             if (i == failing) throw std::bad_alloc();
                             return JobResult{std::to_string(i), true};
                         },
                         [&](std::size_t i, JobResult&) { emitted.push_back(i); }),
                     std::bad_alloc);
        ASSERT_LE(emitted.size(), failing);
        for (std::size_t i = 0; i < emitted.size(); ++i) EXPECT_EQ(emitted[i], i);
        if (workers == 1) {
            EXPECT_EQ(emitted.size(), failing);
        }
    }
}

// The walk reads a folder when it reaches it, not up front: a file added to
// a later folder after the walk began is met, one added to a folder already
// read is not. A folder given as the path itself is walked; a file is not.
TEST(CliParts, FolderWalkReadsEachFolderWhenItGetsThere) {
    kxcli::TempDir d;
    d.write("tree/a/1.txt", "");
    d.write("tree/a/2.txt", "");
    d.write("tree/b/1.txt", "");
    FolderWalk walk(d.file("tree"));
    ASSERT_TRUE(walk.isFolder());
    FileItem item;
    ASSERT_TRUE(walk.next(item));
    EXPECT_EQ(item.path, d.file("tree/a/1.txt"));
    d.write("tree/a/0.txt", "");  // too late: a/ is read
    d.write("tree/b/0.txt", "");  // b/ is not read yet
    std::vector<std::string> rest;
    while (walk.next(item)) rest.push_back(item.path.substr(d.path().size() + 1));
    EXPECT_EQ(rest, (std::vector<std::string>{"tree/a/2.txt", "tree/b/0.txt", "tree/b/1.txt"}));
    EXPECT_FALSE(FolderWalk(d.file("tree/a/1.txt")).isFolder());
}

#include "record_schema.h"

// The shape checker itself must see missing keys, extra keys and wrong types,
// or the record tests would pass anything.
TEST(CliParts, RecordShapeCheckerFindsEveryKindOfFault) {
    const auto ok = nlohmann::ordered_json::parse(R"({"schema_version":2,"path":"a","error":"b"})");
    EXPECT_TRUE(kxcli::CheckErrorRecord(ok).empty());
    for (const char* bad : {R"({"schema_version":2,"path":"a"})", R"({"schema_version":2,"path":"a","error":"b","size":1})",
                            R"({"schema_version":2,"path":1,"error":"b"})", R"({"path":"a","error":"b"})"})
        EXPECT_FALSE(kxcli::CheckErrorRecord(nlohmann::ordered_json::parse(bad)).empty()) << bad;
    auto rec = nlohmann::ordered_json::parse(R"({"schema_version":2,"path":"a","size":1,"extension":"",
        "extension_info":{"status":"no_extension","entries":[],"issues":[]},
        "content":{"size_text":"1 bytes","created":null,"modified":"01/07/2007 05:03:09","accessed":null,
          "attributes":{"archive":false,"read_only":false,"system":false,"hidden":false,"temporary":false,"compressed":false},
          "first_bytes_hex":"41","first_bytes_text":"A","binary":false},
        "analysis":null,"pe":null})");
    EXPECT_TRUE(kxcli::CheckFileRecord(rec).empty());
    auto dashTime = rec;
    dashTime["content"]["created"] = 0;
    EXPECT_FALSE(kxcli::CheckFileRecord(dashTime).empty());
    auto wrongNested = rec;
    wrongNested["content"]["attributes"]["hidden"] = 0;
    EXPECT_FALSE(kxcli::CheckFileRecord(wrongNested).empty());
    auto badMatch = rec;
    badMatch["analysis"] = nlohmann::ordered_json::parse(
        R"({"skip_content":false,"matches":[{"entry":1,"percent":"99%","extensions":"","file_type":"","url":"","signature_length":2}],"best":0})");
    EXPECT_FALSE(kxcli::CheckFileRecord(badMatch).empty());
}

#include "cli/text_output.h"

// Extension entries in text: the tab caption, then each memo with its
// caption; the database's CR LF line breaks continue under the first line,
// and links show their target.
TEST(CliParts, TextShowsExtensionEntriesWithTheirLinesAndLinks) {
    FileReport r;
    r.path = "x.ceg";
    kx::FileAnalysis a;
    a.Size = 1;
    a.Extension = ".ceg";
    a.ExtensionInfo.Status = kx::ExtensionStatus::Found;
    a.ExtensionInfo.ShownExtension = ".CEG";
    kx::ExtensionEntry e;
    e.Caption = "1. Edge Bitmap    ";
    e.Fct = "Edge Bitmap";
    e.FctURL = "http://e.example/";
    e.MIME = "(None or Unknown)";
    e.Classif = "Graphic";
    e.IDchrs = "Hex: 45 64\r\nASCII: Ed";
    e.GNotes = "(None)";
    e.Company = "Edsun";
    a.ExtensionInfo.Entries.push_back(e);
    a.ExtensionInfo.Truncated = true;
    r.file = a;
    const std::string text = FormatText(r);
    for (const char* line : {"File: x.ceg\n", "Extension Info\n", "  Extension: .CEG\n", "  1. Edge Bitmap    \n",
                             "     Program and/or Extension Function: Edge Bitmap <http://e.example/>\n",
                             "     Company: Edsun\n",
                             "     Identifying Characters: Hex: 45 64\n"
                             "                             ASCII: Ed\n",
                             "     MIME Type: (None or Unknown)\n", "     General Notes: (None)\n",
                             "  (extension entries cut short)\n", "Content info\n", "  Extension: .CEG\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n--- in ---\n" << text;
    EXPECT_EQ(ToRecord(r)["extension_info"]["issues"], Record::parse(R"(["extension_truncated"])"));
}

TEST(CliParts, TerminalSafeRemovesControlCharacters) {
    struct Case {
        std::string in;
        bool keepBreaks;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain name.txt", false, "plain name.txt"},
        {"tab\there", false, "tab?here"},                    // a tab is a control like the others
        {"tab\there\r\n", true, "tab?here\r\n"},
        {"\x1B]0;title\x07", false, "?]0;title?"},         // OSC sequence of a hostile name
        {"a\r\nb", false, "a??b"},
        {"a\r\nb", true, "a\r\nb"},
        {"del\x7F", false, "del?"},
        {"c1 \xC2\x9B" "31m", false, "c1 ?31m"},              // U+009B, the one-byte CSI
        {"caf\xC3\xA9 \xE2\x82\xAC", false, "caf\xC3\xA9 \xE2\x82\xAC"},  // other UTF-8 stays
        {"\xC2", false, "\xC2"},                              // cut sequence at the end stays as it is
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.in, c.keepBreaks), c.out) << c.in;
}

TEST(CliParts, TextReportOfAHostileNameHoldsNoEscape) {
    FileReport r = ErrorReport("evil\x1B[2Jname\n.txt", "No such file or directory");
    const std::string text = FormatText(r);
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
    EXPECT_EQ(text.rfind("File: evil?[2Jname?.txt\n", 0), 0u) << text;
}

// A time the system does not record is null in the record and "-" in the
// text report; a recorded one is the same text in both.
TEST(CliParts, MissingTimesAreNullInRecordsAndADashInText) {
    using namespace kx::cli;
    FileReport r;
    r.path = "a.txt";
    r.file.emplace();
    r.file->Size = 1234;
    r.file->Content.Modified = kx::LocalFileTime{2007, 7, 1, 5, 3, 9};
    const Record rec = ToRecord(r);
    EXPECT_EQ(rec.begin().key(), "schema_version");
    EXPECT_EQ(rec["schema_version"], 2);
    EXPECT_TRUE(rec["content"]["created"].is_null());
    EXPECT_TRUE(rec["content"]["accessed"].is_null());
    EXPECT_EQ(rec["content"]["modified"], "01/07/2007 05:03:09");
    EXPECT_EQ(rec["content"]["size_text"], "1.234 bytes");
    const std::string text = FormatText(r);
    EXPECT_NE(text.find("  Created: -\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Modified: 01/07/2007 05:03:09\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  Size: 1.234 bytes\n"), std::string::npos) << text;
}
