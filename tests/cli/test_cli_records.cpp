// Records of analysed files: their shape for each kind of file, and the
// facts they hold, written out as the expected values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli_run.h"
#include "record_schema.h"

using kxcli::RunCli;
using kxcli::TempDir;
using Json = nlohmann::ordered_json;

namespace {

// Keys are kept in the record's own order, so comparing them with a vector checks the order as
// well as the set.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Expects exactly one record and returns it, or an empty Json when there is none, so the caller
// gets a value to check either way.
Json onlyRecord(const kxcli::RunResult& r) {
    const auto recs = r.records();
    EXPECT_EQ(recs.size(), 1u) << r.out;
    return recs.empty() ? Json() : recs[0];
}

// What every analysis in a record holds whatever the database's version: a
// percentage from 1 to 99 per match, and a best match when there is any.
void expectAnalysisShape(const Json& analysis, bool skipContent) {
    // The skip_content flag must echo the option the run was given.
    EXPECT_EQ(analysis["skip_content"], skipContent);
    for (const Json& m : analysis["matches"]) {
        EXPECT_GE(m["percent"].get<int>(), 1) << m;
        EXPECT_LE(m["percent"].get<int>(), 99) << m;
        // Every match must rest on a signature of at least 2 bytes.
        EXPECT_GE(m["signature_length"].get<int>(), 2) << m;
    }
    // best is null only when there are no matches; otherwise it is an index into matches, so with
    // 3 matches it must be 0, 1 or 2.
    if (analysis["matches"].empty()) EXPECT_TRUE(analysis["best"].is_null());
    else EXPECT_LT(analysis["best"].get<std::size_t>(), analysis["matches"].size());
}

// The explicit length of 29 is needed because the literal holds NUL bytes; without it the string
// would end at the first NUL, after 8 bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);

}  // namespace

// Each case is run twice, plain and with --analyze, and both records must pass the schema and
// carry the same content facts.
TEST(CliRecords, EachKindOfFileHasTheRecordShapeAndItsFacts) {
    struct Case {
        std::string name;
        std::string bytes;
        bool binary;
        std::string hex;  // first_bytes_hex
    };
    // first_bytes_hex is uppercase, space-separated, and at most 16 bytes long. notes.txt has 20
    // bytes, but only the first 16 are shown; shorter files show all of theirs, and the empty file
    // shows "". The cases expect the 0xA9 byte in notes.txt to leave it text, while a NUL byte or
    // a lone DEL byte marks a file as binary.
    const std::vector<Case> cases = {
        {"notes.txt", "hello\r\nworld\t\xA9 2026\n", false, "68 65 6C 6C 6F 0D 0A 77 6F 72 6C 64 09 A9 20 32"},
        {"data.bin", std::string("\x00\x01\x02\x03\xFE\xFF plus text after", 22), true,
         "00 01 02 03 FE FF 20 70 6C 75 73 20 74 65 78 74"},
        {"picture.png", kPng, true, "89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52"},
        {"no_extension", "just text", false, "6A 75 73 74 20 74 65 78 74"},
        {"ends_in_dot.", "x", false, "78"},
        {"caf\xE9.TXT", "\x7F", true, "7F"},  // a Windows-1252 file name and a single DEL byte
        {"empty.txt", "", false, ""},         // an empty file is a file like any other
    };
    TempDir d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // write creates the file and returns its full path.
        const std::string path = d.write(c.name, c.bytes);
        for (bool analyze : {false, true}) {
            std::vector<std::string> args{"--json", path};
            if (analyze) args.insert(args.begin(), "--analyze");
            const auto r = RunCli(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            const Json rec = onlyRecord(r);
            const auto problems = kxcli::CheckFileRecord(rec);
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems) << "\n" << rec.dump(1);
            // The name's 0xE9 byte is reported in UTF-8 as C3 A9, so the expected path uses that
            // form.
            const std::string name = c.name == "caf\xE9.TXT" ? "caf\xC3\xA9.TXT" : c.name;  // shown as UTF-8
            EXPECT_EQ(rec["path"], d.file(name));
            EXPECT_EQ(rec["size"], c.bytes.size());
            // size_text is the byte count followed by "bytes" for every size, giving "0 bytes" for
            // the empty file and "1 bytes" for a single byte.
            EXPECT_EQ(rec["content"]["size_text"], std::to_string(c.bytes.size()) + " bytes");
            EXPECT_EQ(rec["content"]["first_bytes_hex"], c.hex);
            EXPECT_EQ(rec["content"]["binary"], c.binary);
            // Analysis is present only when --analyze was given.
            EXPECT_EQ(rec["analysis"].is_null(), !analyze);
            // None of these files is a PE image, so pe must be null.
            EXPECT_TRUE(rec["pe"].is_null());
            if (analyze) expectAnalysisShape(rec["analysis"], false);
        }
    }
}

TEST(CliRecords, ExtensionInfoHoldsTheDatabasesEntries) {
    TempDir d;
    struct Case {
        std::string file;
        std::string status, extension;
        // This is a lower bound, so a database with more entries still passes.
        std::size_t entries;     // at least this many
        std::string caption, mime;  // of the first entry
    };
    const std::vector<Case> cases = {
        {"a.txt", "found", ".txt", 1, "1. Plain text", "text/plain"},
        {"c.3DS", "found", ".3DS", 2, "1. 3D Studio mesh", "image/x-3ds"},
        {"d.qqqzzz", "no_info", ".qqqzzz", 0, "", ""},
        {"e", "no_extension", "", 0, "", ""},
        {"f.", "no_extension", ".", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Json rec = onlyRecord(RunCli({"--json", d.write(c.file, "x")}));
        // The extension keeps the file's letter case, for example ".3DS". A name ending in a dot
        // gives "." and one with no dot gives "", and both count as no_extension.
        EXPECT_EQ(rec["extension"], c.extension);
        const Json& info = rec["extension_info"];
        EXPECT_EQ(info["status"], c.status);
        EXPECT_EQ(info["issues"], Json::array());
        EXPECT_GE(info["entries"].size(), c.entries);
        // Cases with no entries must have an empty list, and the checks of the first entry are
        // skipped.
        if (c.entries == 0) {
            EXPECT_TRUE(info["entries"].empty());
            continue;
        }
        const Json& first = info["entries"][0];
        EXPECT_EQ(first["caption"], c.caption);
        EXPECT_EQ(first["mime"], c.mime);
        // Each of these fields of the first entry must be a non-empty string.
        for (const char* key : {"function", "classification", "identifying_chars", "program_id", "notes", "company"})
            EXPECT_FALSE(first[key].get<std::string>().empty()) << key;  // the database fills every field
    }
}

TEST(CliRecords, AnalysisFindsThePngAndHonoursSkipContent) {
    TempDir d;
    // The file has no extension, so any PNG match can only come from its content.
    const std::string path = d.write("picture", kPng);
    for (bool skip : {false, true}) {
        // --skip-content is given without --analyze, yet an analysis object is still expected,
        // with skip_content set to true.
        const Json rec = onlyRecord(RunCli({skip ? "--skip-content" : "--analyze", "--json", path}));
        const Json& an = rec["analysis"];
        ASSERT_TRUE(an.is_object()) << rec.dump();
        expectAnalysisShape(an, skip);
        // A numeric best means there is at least one match.
        ASSERT_TRUE(an["best"].is_number()) << an.dump();
        // Every match is a kind of PNG, and so is the most probable one.
        for (const Json& m : an["matches"]) EXPECT_NE(m["extensions"].get<std::string>().find(".PNG"), std::string::npos) << m;
        EXPECT_NE(an["matches"][an["best"].get<std::size_t>()]["extensions"].get<std::string>().find(".PNG"),
                  std::string::npos);
    }
}

// --ext looks an extension up without a file, with or without its dot and
// in any letter case, and gives the lookup's entries.
TEST(CliRecords, ExtLookupWithoutAFile) {
    // The lookup is run with and without the dot and in three letter cases.
    for (const char* ext : {"3ds", ".3DS", "3Ds"}) {
        SCOPED_TRACE(ext);
        const auto r = RunCli({"--json", "--ext", ext});
        EXPECT_EQ(r.exitCode, 0);
        const Json rec = onlyRecord(r);
        // The keys must be exactly these three, in this order.
        EXPECT_EQ(keysOf(rec), (std::vector<std::string>{"schema_version", "extension", "extension_info"}));
        // The record repeats the extension exactly as it was typed.
        EXPECT_EQ(rec["extension"], ext);
        EXPECT_EQ(rec["extension_info"]["status"], "found");
        ASSERT_GE(rec["extension_info"]["entries"].size(), 2u);
        EXPECT_EQ(rec["extension_info"]["entries"][0]["caption"], "1. 3D Studio mesh");
        EXPECT_EQ(rec["extension_info"]["entries"][1]["caption"], "2. Nintendo 3DS ROM");
        const auto text = RunCli({"--ext", ext});
        EXPECT_EQ(text.lines().at(0), std::string("Extension lookup: ") + ext);
        EXPECT_EQ(text.lines().at(2), "  Extension: .3DS");
        EXPECT_EQ(text.lines().at(3), "  1. 3D Studio mesh");
    }
    const Json none = onlyRecord(RunCli({"--json", "--ext", "qqqzzz"}));
    EXPECT_EQ(none["extension_info"]["status"], "no_info");
    EXPECT_EQ(RunCli({"--ext", "qqqzzz"}).lines().at(3), "  No Extension info found");
}
