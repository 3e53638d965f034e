// Records of analysed files: their shape for each kind of file, and that
// they hold what the analyses of the window compute for the same file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli_run.h"
#include "core/blocks.h"
#include "core/content_info.h"
#include "core/extension_db.h"
#include "core/file_name.h"
#include "core/header_match.h"
#include "core/win1252.h"
#include "record_schema.h"

using kxcli::RunCli;
using kxcli::TempDir;
using Json = nlohmann::ordered_json;

namespace {

std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < 16; ++i) {
        if (i) out += ' ';
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Json onlyRecord(const kxcli::RunResult& r) {
    const auto recs = r.records();
    EXPECT_EQ(recs.size(), 1u) << r.out;
    return recs.empty() ? Json() : recs[0];
}

std::string statusName(kx::ExtensionStatus s) {
    switch (s) {
        case kx::ExtensionStatus::Found: return "found";
        case kx::ExtensionStatus::NoInfo: return "no_info";
        case kx::ExtensionStatus::NoExtension: return "no_extension";
        case kx::ExtensionStatus::FileNotFound: return "not_found";
        case kx::ExtensionStatus::ReadError: return "error";
    }
    return "?";
}

const kx::HeaderSignatureTable& headerTable() {
    static const kx::HeaderSignatureTable t = kx::SplitHeaderSignatureTable(*kx::LoadBlockLines(kxcli::BuiltinStore(), "HEADERSIGS"));
    return t;
}

// The analysis in a record holds the matches, percentages and best match
// that the core analysis gives for the same bytes and extension.
void expectAnalysisOfTheWindow(const Json& analysis, const std::string& bytes, const std::string& extension,
                               bool skipContent = false) {
    const kx::ContentStringIndex index(headerTable());
    const auto matches = kx::AnalyzeFileHeader(kx::ByteView(bytes), skipContent, headerTable(), index);
    const std::string shown = extension == "." ? std::string() : kx::AsciiUpper(extension);
    const auto rank = kx::RankHeaderMatches(matches, shown, headerTable());
    EXPECT_EQ(analysis["skip_content"], skipContent);
    ASSERT_EQ(analysis["matches"].size(), matches.size());
    for (std::size_t m = 0; m < matches.size(); ++m) {
        const Json& j = analysis["matches"][m];
        const auto type = kx::SplitTypeLine(headerTable().HeaderTypeList[matches[m]]);
        EXPECT_EQ(j["entry"], matches[m]);
        EXPECT_EQ(j["percent"], rank.Percentages[m]);
        EXPECT_EQ(j["extensions"], kx::Win1252ToUtf8(kx::ExtensionDisplay(type.Extensions)));
        EXPECT_EQ(j["file_type"], kx::Win1252ToUtf8(type.FileType));
        EXPECT_EQ(j["url"], kx::Win1252ToUtf8(type.WebAddress));
        EXPECT_EQ(j["signature_length"], headerTable().HeaderHexList[matches[m]].size());
    }
    if (rank.Best) EXPECT_EQ(analysis["best"], *rank.Best);
    else EXPECT_TRUE(analysis["best"].is_null());
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);

}  // namespace

TEST(CliRecords, EachKindOfFileHasTheRecordShapeAndItsFacts) {
    struct Case {
        std::string name;
        std::string bytes;
        bool binary;
    };
    const std::vector<Case> cases = {
        {"notes.txt", "hello\r\nworld\t\xA9 2026\n", false},
        {"data.bin", std::string("\x00\x01\x02\x03\xFE\xFF plus text after", 22), true},
        {"picture.png", kPng, true},
        {"no_extension", "just text", false},
        {"ends_in_dot.", "x", false},
        {"caf\xE9.TXT", "\x7F", true},  // a Latin-1 file name and a single DEL byte
    };
    TempDir d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = d.write(c.name, c.bytes);
        for (bool analyze : {false, true}) {
            std::vector<std::string> args{"--json", path};
            if (analyze) args.insert(args.begin(), "--analyze");
            const auto r = RunCli(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            const Json rec = onlyRecord(r);
            const auto problems = kxcli::CheckFileRecord(rec);
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems) << "\n" << rec.dump(1);
            EXPECT_EQ(rec["path"], kx::Win1252ToUtf8(path));
            EXPECT_EQ(rec["size"], c.bytes.size());
            EXPECT_EQ(rec["content"]["size_text"], std::to_string(c.bytes.size()) + " bytes");
            EXPECT_EQ(rec["content"]["first_bytes_hex"], hexOf(c.bytes));
            EXPECT_EQ(rec["content"]["binary"], c.binary);
            EXPECT_EQ(rec["analysis"].is_null(), !analyze);
            EXPECT_TRUE(rec["pe"].is_null());
            if (analyze) expectAnalysisOfTheWindow(rec["analysis"], c.bytes, rec["extension"]);
        }
    }
}

TEST(CliRecords, ExtensionInfoIsTheLookupOfTheWindow) {
    TempDir d;
    struct Case {
        std::string file;
        std::string status;  // empty: whatever the shipped database says
    };
    const std::vector<Case> cases = {
        {"a.txt", ""}, {"b.ceg", ""}, {"c.3ds", ""}, {"d.qqqzzz", ""}, {"e", "no_extension"}, {"f.", "no_extension"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Json rec = onlyRecord(RunCli({"--json", d.write(c.file, "x")}));
        const kx::ExtensionLookup look = kx::LookUpExtension(kxcli::BuiltinStore(), kx::ExtensionOfPath(c.file));
        const Json& info = rec["extension_info"];
        if (!c.status.empty()) EXPECT_EQ(info["status"], c.status);
        EXPECT_EQ(info["status"], statusName(look.Status));
        ASSERT_EQ(info["entries"].size(), look.Entries.size());
        for (std::size_t k = 0; k < look.Entries.size(); ++k) {
            const auto& e = look.Entries[k];
            const Json& j = info["entries"][k];
            EXPECT_EQ(j["caption"], kx::Win1252ToUtf8(e.Caption));
            EXPECT_EQ(j["function"], kx::Win1252ToUtf8(e.Fct));
            EXPECT_EQ(j["function_url"], kx::Win1252ToUtf8(e.FctURL));
            EXPECT_EQ(j["mime"], kx::Win1252ToUtf8(e.MIME));
            EXPECT_EQ(j["notes"], kx::Win1252ToUtf8(e.GNotes));
            EXPECT_EQ(j["company"], kx::Win1252ToUtf8(e.Company));
            EXPECT_EQ(j["company_url"], kx::Win1252ToUtf8(e.CompanyURL));
        }
    }
}

TEST(CliRecords, AnalysisFindsThePngAndHonoursSkipContent) {
    TempDir d;
    const std::string path = d.write("picture", kPng);
    for (bool skip : {false, true}) {
        const Json rec = onlyRecord(RunCli({skip ? "--skip-content" : "--analyze", "--json", path}));
        const Json& an = rec["analysis"];
        ASSERT_TRUE(an.is_object()) << rec.dump();
        expectAnalysisOfTheWindow(an, kPng, "", skip);
        ASSERT_TRUE(an["best"].is_number()) << an.dump();
        EXPECT_NE(an["matches"][an["best"].get<std::size_t>()]["extensions"].get<std::string>().find(".PNG"),
                  std::string::npos);
    }
}

// --ext looks an extension up without a file, with or without its dot and
// in any letter case, and gives the lookup's entries.
TEST(CliRecords, ExtLookupWithoutAFile) {
    for (const char* ext : {"ceg", ".CEG", "Ceg"}) {
        SCOPED_TRACE(ext);
        const auto r = RunCli({"--json", "--ext", ext});
        const kx::ExtensionLookup look = kx::LookUpExtension(kxcli::BuiltinStore(), ext);
        EXPECT_EQ(r.exitCode, look.Status == kx::ExtensionStatus::ReadError ? 1 : 0);
        const Json rec = onlyRecord(r);
        EXPECT_EQ(rec["extension"], ext);
        EXPECT_EQ(rec["extension_info"]["status"], statusName(look.Status));
        ASSERT_EQ(rec["extension_info"]["entries"].size(), look.Entries.size());
        for (std::size_t k = 0; k < look.Entries.size(); ++k)
            EXPECT_EQ(rec["extension_info"]["entries"][k]["caption"], kx::Win1252ToUtf8(look.Entries[k].Caption));
        const auto text = RunCli({"--ext", ext});
        EXPECT_EQ(text.lines().at(0), std::string("Extension lookup: ") + ext);
    }
}
